/*
 * Passes Qt's paint, context menu and drag events to hooks that a derived view overrides,
 * converting key states and drop effects on the way. As a drag source, the view's mouse handlers
 * call Set_DragStart on press, Start_DragDrop on moves and Reset_DragStart on release, while
 * arming_ decides when the drag begins. As a target, OnDragOver keeps the feedback area in
 * dropFeedback_ until the next move, a leave or a drop erases it. The two sides meet in
 * dragRunning_, by which OnDrop knows the view's own drag has come back to it.
 */
#include "host/frame/views/core_view.h"

#include "host/frame/views/drop_effects.h"
#include "host/frame/views/option_menu.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/system/tick_count.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>

using namespace qel::host;

namespace {

ViewPoint viewPoint(QPoint p) { return {p.x(), p.y()}; }

}  // namespace

CCoreView::CCoreView(QWidget* parent)
    : QAbstractScrollArea(parent), ticks_([] { return qel::system::tickCount(); }) {
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    document_ = vqbApp().GetDocument();
    if (document_) document_->AddViewBeingBuilt(this);
}

CCoreView::~CCoreView() {
    // The document may have gone first at shut-down.
    if (document_ && document_ == vqbApp().GetDocument()) document_->RemoveView(this);
}

void CCoreView::OnInitialUpdate() {
    if (document_ && document_ == vqbApp().GetDocument()) document_->ViewBuilt(this);
    OnUpdate(nullptr, 0, nullptr);
}

void CCoreView::OnUpdate(CVqbDocView*, long, void*) {}
void CCoreView::OnDraw(QPainter*) {}
int CCoreView::IsDispContextMenu(QPoint) { return 1; }
void CCoreView::StartDragDrop(QPoint) {}
int CCoreView::DropTarget(const QMimeData*, std::uint32_t, QPoint) { return 0; }
std::uint32_t CCoreView::GetDropEffect(const QMimeData*, std::uint32_t, QPoint) {
    return kDropEffectNone;
}
int CCoreView::AutoScrollDrop(const QMimeData*, std::uint32_t, QPoint) { return 0; }
QRect CCoreView::DrawDropRect(const QMimeData*, std::uint32_t, QPoint) { return {}; }

void CCoreView::UpdateMenu(QMenu* popup) { announceMenu(popup, false); }

QString CCoreView::GetOptionMenuString(std::uint32_t commandId) const {
    QString text;
    searchMenuString(findOptionMenu(this), commandId, text);
    return text;
}

int CCoreView::SearchMenuString(QMenu* popup, std::uint32_t commandId, QString& text) {
    return searchMenuString(popup, commandId, text);
}

void CCoreView::Set_DragStart(QPoint pressPoint) { arming_.arm(viewPoint(pressPoint), ticks_()); }

void CCoreView::Reset_DragStart() { arming_.disarm(); }

void CCoreView::Start_DragDrop(QPoint currentPoint) {
    if (!arming_.readyToStart(viewPoint(currentPoint), ticks_())) return;
    const ViewPoint press = arming_.pressPoint();
    // The flag is set only for the length of the StartDragDrop call, so the hook has to run the
    // whole drag before it returns. It must also read isDroppedOnItself before returning, because
    // that answer is cleared straight afterwards.
    dragRunning_ = true;
    StartDragDrop(QPoint(press.x, press.y));
    dragRunning_ = false;
    droppedOnItself_ = false;
    // Once disarmed, further moves of the same press cannot start a second drag.
    arming_.disarm();
}

void CCoreView::Show_DragStartRect(const QRect& rect) {
    dragStartRect_ = rect;
    // Must be set before the repaint, which paints at once: OnDraw runs inside that call, and
    // DrawDragStartRect skips the inversion unless a change is pending.
    dragStartPending_ = true;
    viewport()->repaint(rect);
}

void CCoreView::Hide_DragStartRect() {
    // The area is copied first because the fields have to be empty by the time the repaint reaches
    // OnDraw, yet the repaint still needs the old area.
    const QRect area = dragStartRect_;
    dragStartRect_ = QRect();
    drawnDragStartRect_ = QRect();
    dragStartPending_ = false;
    // The area repaints without the inversion.
    if (!area.isEmpty()) viewport()->repaint(area);
}

void CCoreView::DrawDragStartRect(QPainter* painter) {
    if (!painter || !dragRunning_ || !dragStartPending_ || dragStartRect_ == drawnDragStartRect_)
        return;
    painter->save();
    // This mode inverts what is already painted, whatever the fill colour, so OnDraw has to paint
    // the contents first; a second pass over the same pixels would undo the first.
    painter->setCompositionMode(QPainter::RasterOp_NotDestination);
    painter->fillRect(dragStartRect_, Qt::black);
    painter->restore();
    drawnDragStartRect_ = dragStartRect_;
    dragStartPending_ = false;
}

std::uint32_t CCoreView::OnDragEnter(const QMimeData* data, std::uint32_t keyState, QPoint point) {
    return GetDropEffect(data, keyState, point);
}

std::uint32_t CCoreView::OnDragOver(const QMimeData* data, std::uint32_t keyState, QPoint point) {
    // Erases the previous feedback before new feedback is drawn.
    invalidate(dropFeedback_);
    // Cleared before the hooks run, so that the early return for scrolling, or a refusal, leaves
    // no old area behind.
    dropFeedback_ = QRect();
    if (AutoScrollDrop(data, keyState, point) == 1) return kDropEffectScroll;
    const std::uint32_t effect = GetDropEffect(data, keyState, point);
    if (effect != kDropEffectNone) dropFeedback_ = DrawDropRect(data, keyState, point);
    return effect;
}

void CCoreView::OnDragLeave() {
    invalidate(dropFeedback_);
    dropFeedback_ = QRect();
}

int CCoreView::OnDrop(const QMimeData* data, std::uint32_t dropEffect, QPoint point) {
    const int result = DropTarget(data, dropEffect, point);
    // Set only after DropTarget returns, so that hook still sees false; the waiting StartDragDrop
    // is the one that can read it.
    if (result == 1 && dragRunning_) droppedOnItself_ = true;
    invalidate(dropFeedback_);
    dropFeedback_ = QRect();
    return result;
}

void CCoreView::setTickSource(std::function<std::uint32_t()> ticks) { ticks_ = std::move(ticks); }

void CCoreView::invalidate(const QRect& rect) {
    if (!rect.isEmpty()) viewport()->update(rect);
}

void CCoreView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    OnDraw(&painter);
}

void CCoreView::contextMenuEvent(QContextMenuEvent* event) {
    // Accepted even when no menu is shown, so the click does not travel on to the parent widget.
    event->accept();
    if (IsDispContextMenu(event->pos()) != 1) return;
    QMenu* popup = findOptionMenu(this);
    if (!popup) return;
    UpdateMenu(popup);
    popup->popup(event->globalPos());
}

void CCoreView::dragEnterEvent(QDragEnterEvent* event) {
    const std::uint32_t effect =
        OnDragEnter(event->mimeData(), keyStateOf(event->buttons(), event->modifiers()),
                    event->position().toPoint());
    const Qt::DropAction action = dropActionOf(effect);
    // Files the view does not take go on to its frame, which opens them.
    if (action == Qt::IgnoreAction && event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    // A refused enter still accepts the event, so that the view goes on
    // hearing moves and can take the data where the hooks allow it.
    event->accept();
    if (action != Qt::IgnoreAction) event->setDropAction(action);
}

void CCoreView::dragMoveEvent(QDragMoveEvent* event) {
    const std::uint32_t effect =
        OnDragOver(event->mimeData(), keyStateOf(event->buttons(), event->modifiers()),
                   event->position().toPoint());
    const Qt::DropAction action = dropActionOf(effect);
    // A scrolling effect ends up here too, since dropActionOf maps it to no action; the drag
    // continues but cannot be dropped at this point.
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void CCoreView::dragLeaveEvent(QDragLeaveEvent* event) {
    OnDragLeave();
    event->accept();
}

void CCoreView::dropEvent(QDropEvent* event) {
    // The hook gets a drop effect made from the event's current action, not the key state that
    // enter and move pass.
    const int taken =
        OnDrop(event->mimeData(), dropEffectOf(event->dropAction()), event->position().toPoint());
    if (taken == 1) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}
