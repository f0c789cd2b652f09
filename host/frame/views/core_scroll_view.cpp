/*
 * Ties a scrolling view to the application's document and passes painting and the context menu to
 * virtual hooks. Scroll ranges depend on the stored contents size and the viewport's current size,
 * so both SetScrollSizes and a resize lead to applyScrollRanges.
 */
#include "host/frame/views/core_scroll_view.h"

#include "host/frame/views/option_menu.h"
#include "host/frame/app/vqb_core_app.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

CCoreScrollView::CCoreScrollView(QWidget* parent) : QAbstractScrollArea(parent) {
    document_ = vqbApp().GetDocument();
    if (document_) document_->AddViewBeingBuilt(this);
}

CCoreScrollView::~CCoreScrollView() {
    // The stored pointer is compared with the application's current document before it is used, so
    // a document that has already gone is not called.
    if (document_ && document_ == vqbApp().GetDocument()) document_->RemoveView(this);
}

void CCoreScrollView::OnInitialUpdate() {
    if (document_ && document_ == vqbApp().GetDocument()) document_->ViewBuilt(this);
    OnUpdate(nullptr, 0, nullptr);
    // This comes after the update, so a size that a derived OnUpdate sets during this call is
    // replaced by the initial extent.
    SetScrollSizes(QSize(kInitialExtent, kInitialExtent));
}

void CCoreScrollView::OnUpdate(CVqbDocView*, long, void*) {}

void CCoreScrollView::OnDraw(QPainter*) {}

int CCoreScrollView::IsDispContextMenu(QPoint) { return 1; }

void CCoreScrollView::SetScrollSizes(QSize total) {
    total_ = total;
    applyScrollRanges();
}

void CCoreScrollView::applyScrollRanges() {
    const QSize visible = viewport()->size();
    // Contents 500 wide in a viewport 300 wide scroll from 0 to 200; contents that fit get an
    // empty range.
    horizontalScrollBar()->setRange(0, std::max(0, total_.width() - visible.width()));
    verticalScrollBar()->setRange(0, std::max(0, total_.height() - visible.height()));
    // The floor of 1 keeps steps usable for tiny contents: a width of 50 gives a page of 5 and a
    // line of 1, not 0.
    const int pageX = std::max(1, total_.width() / 10);
    const int pageY = std::max(1, total_.height() / 10);
    horizontalScrollBar()->setPageStep(pageX);
    verticalScrollBar()->setPageStep(pageY);
    horizontalScrollBar()->setSingleStep(std::max(1, pageX / 10));
    verticalScrollBar()->setSingleStep(std::max(1, pageY / 10));
}

void CCoreScrollView::UpdateMenu(QMenu* popup) { qel::host::announceMenu(popup, true); }

void CCoreScrollView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    OnDraw(&painter);
}

void CCoreScrollView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    applyScrollRanges();
}

void CCoreScrollView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (IsDispContextMenu(event->pos()) != 1) return;
    QMenu* popup = qel::host::findOptionMenu(this);
    if (!popup) return;
    UpdateMenu(popup);
    popup->popup(event->globalPos());
}
