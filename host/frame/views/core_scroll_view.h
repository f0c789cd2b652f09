// The base of data-window views that leave scrolling to the scroll area:
// the window's "&Option" popup as the context menu, and a document-sized
// scroll range that a derived view replaces once it knows its real size.
#pragma once

#include "host/frame/app/vqb_doc.h"
#include "platform/portable_types.h"

#include <QAbstractScrollArea>
#include <QPoint>
#include <QSize>

#include <cstdint>

class QMenu;
class QPainter;

class QEL_EXPORT CCoreScrollView : public QAbstractScrollArea, public CVqbDocView {
    Q_OBJECT
public:
    // The scroll range a view starts with before it knows its contents.
    static constexpr int kInitialExtent = 100;

    explicit CCoreScrollView(QWidget* parent = nullptr);
    ~CCoreScrollView() override;

    // Run once the view is in its frame and has its document.
    void OnInitialUpdate() override;
    // The document's announcements; the base ignores them all.
    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;
    virtual void OnDraw(QPainter* painter);
    // 1 when a right click at the viewport point shows the context menu.
    virtual int IsDispContextMenu(QPoint clientPoint);

    // The contents' size in pixels: scroll ranges, a page a tenth of the
    // contents and a line a tenth of a page.
    void SetScrollSizes(QSize total);
    QSize totalSize() const { return total_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The popup's commands set their states once the popup's loop runs.
    void UpdateMenu(QMenu* popup);
    void applyScrollRanges();

    QSize total_;
    CVqbDoc* document_ = nullptr;
};
