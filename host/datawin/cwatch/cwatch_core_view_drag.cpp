// The C watch family's part in drag and drop: a row offers its expression
// as text; the C watch takes text from anywhere, the other windows only
// their own root rows.
#include "host/datawin/cwatch/cwatch_core_view.h"

#include "host/frame/dragdrop/drag_formats.h"
#include "host/frame/views/drop_effects.h"

#include <QApplication>
#include <QDrag>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>

using qel::host::CwatchDropEffect;
using qel::host::CwatchViewModel;

// The row is found from the point where the button went down, not from where the pointer is now.
// When the model offers no text for that line, nothing is started.
void CCwatchCoreView::StartDragDrop(QPoint pressPoint) {
    const int line = LineAt(pressPoint.y());
    const auto text = model_->startDrag(line);
    if (!text) return;
    auto* data = new QMimeData;
    Cache_GlobalData_Text(data, QString::fromStdString(*text));
    Show_DragStartRect(QRect(0, line * LineHeight(), viewport()->width(), LineHeight()));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // Runs its own event loop until the drop or cancel, so the code below sees the state after the
    // target has handled the drop.
    const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    Hide_DragStartRect();
    // A move counts only when the row was dropped back on this view. A move reported by another
    // target is passed to the model as false.
    model_->finishDrag(result == Qt::MoveAction && isDroppedOnItself());
    Repaint();
}

std::uint32_t CCwatchCoreView::GetDropEffect(const QMimeData* data, std::uint32_t, QPoint point) {
    QString text;
    const bool hasText = Get_GlobalData_Text(data, &text) != 0;
    switch (model_->dropEffect(hasText, isDragRunning(), LineAt(point.y()))) {
    case CwatchDropEffect::Move: return qel::host::kDropEffectMove;
    case CwatchDropEffect::Copy: return qel::host::kDropEffectCopy;
    default: return qel::host::kDropEffectNone;
    }
}

int CCwatchCoreView::DropTarget(const QMimeData* data, std::uint32_t, QPoint point) {
    QString text;
    if (!Get_GlobalData_Text(data, &text)) return 0;
    const bool shift = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    if (!model_->drop(text.toStdString(), isDragRunning(), shift, LineAt(point.y()))) return 0;
    // Brings the window that took the drop to the front, as a drag may have come from another
    // window. The search ends at the nearest MDI window.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(up)) {
            if (frame->mdiArea()) frame->mdiArea()->setActiveSubWindow(frame);
            break;
        }
    }
    return 1;
}

int CCwatchCoreView::AutoScrollDrop(const QMimeData*, std::uint32_t, QPoint point) {
    const auto& list = model_->rows();
    // The scroll zones are half a line high: with 16-pixel lines in a 160-pixel viewport they are
    // y below 8 and y above 152. The result is 1 only when a line was scrolled.
    if (point.y() < LineHeight() / 2 && list.topIndex > 0) {
        model_->scrollVertical(CwatchViewModel::Scroll::LineUp);
        Repaint();
        return 1;
    }
    if (point.y() > viewport()->height() - LineHeight() / 2 && list.topIndex < model_->verticalRange()) {
        model_->scrollVertical(CwatchViewModel::Scroll::LineDown);
        Repaint();
        return 1;
    }
    return 0;
}

QRect CCwatchCoreView::DrawDropRect(const QMimeData*, std::uint32_t, QPoint point) {
    const auto& list = model_->rows();
    const int below = list.count() - list.topIndex;
    const int line = std::clamp(LineAt(point.y()), 0, std::max(below, 0));
    return QRect(0, line * LineHeight(), viewport()->width(), 2);
}
