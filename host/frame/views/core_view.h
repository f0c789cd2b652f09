// The base of every data window's view that draws and scrolls itself. It
// shows the window's "&Option" popup as the context menu, accepts drops only
// as far as the hooks below allow, and starts a drag only once the mouse has
// moved a little and a short time has passed since the press.
//
// The hooks are where a derived view decides what may be dropped, how the
// drop is shown and what it does; the base refuses every drop and never
// starts a drag. Window libraries derive from this class, so the virtual
// operations keep their order.
#pragma once

#include "host/frame/views/drag_arming.h"
#include "host/frame/app/vqb_doc.h"
#include "platform/portable_types.h"

#include <QAbstractScrollArea>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>

class QMenu;
class QMimeData;
class QPainter;

class QEL_EXPORT CCoreView : public QAbstractScrollArea, public CVqbDocView {
    Q_OBJECT
public:
    explicit CCoreView(QWidget* parent = nullptr);
    ~CCoreView() override;

    // Run once the view is in its frame, before the frame is first shown;
    // the base gives the view one update with hint 0.
    void OnInitialUpdate() override;
    // What a view does when the document announces a change; `hint` is the
    // event code. The base ignores every event, so a view is repainted only
    // when it says so itself. A view joins the application's document when
    // it is made and leaves it when it goes, but hears it only once it is
    // whole (its initial update at the latest).
    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;
    // Paints the viewport; the base paints nothing.
    virtual void OnDraw(QPainter* painter);

    // 1 when a right click at the viewport point shows the context menu.
    virtual int IsDispContextMenu(QPoint clientPoint);
    // Builds the drag data and runs the drag from the press point.
    virtual void StartDragDrop(QPoint pressPoint);
    // Performs the drop; 1 when the data was taken.
    virtual int DropTarget(const QMimeData* data, std::uint32_t dropEffect, QPoint point);
    // The drop effect the data would have at the point; 0 refuses.
    virtual std::uint32_t GetDropEffect(const QMimeData* data, std::uint32_t keyState,
                                        QPoint point);
    // Scrolls when the point is near an edge and returns 1.
    virtual int AutoScrollDrop(const QMimeData* data, std::uint32_t keyState, QPoint point);
    // Draws the drop feedback; the area drawn, which is erased on the next move.
    virtual QRect DrawDropRect(const QMimeData* data, std::uint32_t keyState, QPoint point);

    // Lets the popup's commands set their states before it shows.
    void UpdateMenu(QMenu* popup);
    // The text of the command in the main window's "&Option" popup; empty
    // when there is no such popup or command.
    QString GetOptionMenuString(std::uint32_t commandId) const;
    static int SearchMenuString(QMenu* popup, std::uint32_t commandId, QString& text);

    // Called from a derived view's press handler when the press lies on
    // something draggable.
    void Set_DragStart(QPoint pressPoint);
    // Called from the release handler.
    void Reset_DragStart();
    // Called from the move handler; starts the drag once the rules allow.
    void Start_DragDrop(QPoint currentPoint);
    // Marks the dragged area while the drag runs.
    void Show_DragStartRect(const QRect& rect);
    void Hide_DragStartRect();
    // Called from OnDraw: inverts the dragged area once per change.
    void DrawDragStartRect(QPainter* painter);

    // The drop target's side of a drag, as the drag events call it.
    std::uint32_t OnDragEnter(const QMimeData* data, std::uint32_t keyState, QPoint point);
    std::uint32_t OnDragOver(const QMimeData* data, std::uint32_t keyState, QPoint point);
    void OnDragLeave();
    int OnDrop(const QMimeData* data, std::uint32_t dropEffect, QPoint point);

    bool isDragRunning() const { return dragRunning_; }
    bool isDroppedOnItself() const { return droppedOnItself_; }
    bool isDragArmed() const { return arming_.armed(); }
    QRect dropFeedbackRect() const { return dropFeedback_; }
    // The clock drag timing reads; the system tick count unless replaced.
    void setTickSource(std::function<std::uint32_t()> ticks);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void invalidate(const QRect& rect);

    bool dragRunning_ = false;
    bool droppedOnItself_ = false;
    QRect dragStartRect_;
    QRect drawnDragStartRect_;
    bool dragStartPending_ = false;
    QRect dropFeedback_;
    qel::host::DragArming arming_;
    std::function<std::uint32_t()> ticks_;
    CVqbDoc* document_ = nullptr;
};
