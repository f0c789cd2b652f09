// The ASM watch window's mouse, keys and drag and drop, handed to the model.
#include "host/datawin/asmwatch/watch_view.h"
#include "host/frame/dragdrop/drag_formats.h"
#include "host/frame/views/drop_effects.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

using qel::host::AsmWatchModel;

// With 16-pixel rows, y = 15 is the header and gives -1, y = 16 gives 0 and y = 40 gives 1. The
// result counts from the top visible row, so callers add topRow() to get a model index.
int CWatchView::RowAt(int y) const { return y < rowHeight_ ? -1 : (y - rowHeight_) / rowHeight_; }

// Accepts up to 3 pixels on either side of the border.
bool CWatchView::NearExpressionBorder(int x) const { return std::abs(x - Columns()[kExpression].right) < 4; }

void CWatchView::keyPressEvent(QKeyEvent* event) {
    using Key = AsmWatchModel::Key;
    static const std::pair<int, Key> kKeys[] = {
        {Qt::Key_Return, Key::Return}, {Qt::Key_Enter, Key::Return}, {Qt::Key_PageUp, Key::PageUp},
        {Qt::Key_PageDown, Key::PageDown}, {Qt::Key_End, Key::End}, {Qt::Key_Home, Key::Home},
        {Qt::Key_Up, Key::Up}, {Qt::Key_Down, Key::Down}, {Qt::Key_Delete, Key::Delete},
    };
    // With no full row visible, even the listed keys go to the base class.
    if (VisibleRows() >= 1) {
        for (const auto& [qtKey, key] : kKeys) {
            if (event->key() == qtKey) {
                model_->key(key);
                return;
            }
        }
    }
    CCoreView::keyPressEvent(event);
}

void CWatchView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return CCoreView::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    // Tested before the row, so the border can be dragged from the header as well as from the
    // rows. The mouse grab keeps the moves coming when the pointer leaves the viewport, until the
    // release handler ends it.
    if (NearExpressionBorder(at.x())) {
        resizing_ = true;
        resizeX_ = at.x();
        viewport()->grabMouse();
        viewport()->update();
        return;
    }
    const int row = RowAt(at.y());
    if (row < 0) return;
    const auto columns = Columns();
    const bool inExpression = at.x() >= columns[kExpression].left && at.x() < columns[kExpression].right;
    const bool inData = at.x() >= columns[kData].left;
    // pressRow takes the position in the window, whereas isEntry below takes a model index.
    if (inExpression || inData) model_->pressRow(row);
    // A drag may begin in the Address or Expression column of an existing entry. This only notes
    // the press point; mouseMoveEvent starts the drag.
    if (at.x() < columns[kExpression].right && model_->isEntry(model_->topRow() + row)) {
        dragRow_ = model_->topRow() + row;
        Set_DragStart(at);
    }
}

void CWatchView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (resizing_) {
        // Leaves room for at least one character. In a very narrow viewport this limit can exceed
        // the width, and std::clamp needs its upper bound to be no lower than its lower one, hence
        // the max below.
        const int lowest = Columns()[kExpression].left + charWidth_ + 3;
        resizeX_ = std::clamp(at.x(), lowest, std::max(lowest, viewport()->width()));
        viewport()->update();
        return;
    }
    viewport()->setCursor(NearExpressionBorder(at.x()) ? Qt::SplitHCursor : Qt::ArrowCursor);
    if (event->buttons() & Qt::LeftButton) Start_DragDrop(at);
}

void CWatchView::mouseReleaseEvent(QMouseEvent* event) {
    if (resizing_) {
        resizing_ = false;
        viewport()->releaseMouse();
        viewport()->setCursor(Qt::ArrowCursor);
        // The model's layout is untouched until the button is released. It is copied first so that
        // its other fields survive, and the width is cut to whole characters: left edge 80,
        // release at 165 and 8-pixel characters give 85 / 8 = 10.
        AsmWatchModel::Layout layout = model_->layout();
        layout.expressionWidth = std::max((resizeX_ - Columns()[kExpression].left) / charWidth_, 1);
        model_->setLayout(layout);
        return;
    }
    Reset_DragStart();
    CCoreView::mouseReleaseEvent(event);
}

void CWatchView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const int row = RowAt(at.y());
    const int index = model_->topRow() + row;
    // The order of the tests matters: row(index) is read only once the index is known to be an
    // entry.
    if (row < 0 || !model_->isEntry(index) || !model_->row(index).value.addressValid) return;
    const auto columns = Columns();
    if (at.x() >= columns[kRadix].left && at.x() <= columns[kRadix].right) {
        model_->cycleRadixAt(index);
    } else if ((at.x() >= columns[kExpression].left && at.x() < columns[kExpression].right) ||
               at.x() >= columns[kData].left) {
        // SetEntryValue takes no row, so the press has to come first to tell the model which one
        // is meant.
        model_->pressRow(row);
        model_->SetEntryValue();
    }
}

// ---- drag and drop -------------------------------------------------------

void CWatchView::StartDragDrop(QPoint pressPoint) {
    const int row = RowAt(pressPoint.y());
    const int index = model_->topRow() + row;
    const auto columns = Columns();
    if (row < 0 || pressPoint.x() >= columns[kExpression].right || !model_->isEntry(index)) return;
    // A hidden Address column has its right edge at 0, so a press then counts as one on the
    // expression.
    const bool inAddress = pressPoint.x() < columns[kAddress].right;
    const auto offer = model_->startDrag(index, inAddress);
    auto* data = new QMimeData;
    if (offer.kind == AsmWatchModel::DragOffer::Kind::Address) {
        Cache_GlobalData_Addr(data, 5, offer.start, offer.end);
        Show_DragStartRect(CellRect(row, kAddress));
    } else if (offer.kind == AsmWatchModel::DragOffer::Kind::Text) {
        Cache_GlobalData_Text(data, QString::fromStdString(offer.text));
        Show_DragStartRect(CellRect(row, kExpression));
    } else {
        // Nothing has taken over the data yet, so it is freed here. On the other paths setMimeData
        // passes it to the drag object.
        delete data;
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // exec() returns only when the drag has ended, so DropTarget may already have run for a drop
    // in this window. The move is finished afterwards, and only if the drop landed on this view.
    const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    Hide_DragStartRect();
    if (result == Qt::MoveAction && isDroppedOnItself()) model_->finishMoveWithin(index);
    viewport()->update();
}

std::uint32_t CWatchView::GetDropEffect(const QMimeData* data, std::uint32_t, QPoint point) {
    std::uint32_t kind = 0, first = 0, last = 0;
    QString text;
    if (point.y() < rowHeight_) return qel::host::kDropEffectNone;
    // The values fetched are not used; the calls only show whether the data holds an address range
    // or text.
    if (!Get_GlobalData_Addr(data, &kind, &first, &last) && !Get_GlobalData_Text(data, &text))
        return qel::host::kDropEffectNone;
    return isDragRunning() ? qel::host::kDropEffectMove : qel::host::kDropEffectCopy;
}

QRect CWatchView::DrawDropRect(const QMimeData*, std::uint32_t, QPoint point) {
    // Lets the line go one place past the last entry. With 3 entries, topRow() 0 and 16-pixel rows
    // the limit is 4, which puts the line at y = 63, just under the third entry.
    const int limit = model_->entryCount() - model_->topRow() + 1;
    const int row = std::clamp(point.y() / rowHeight_, 1, std::max(limit, 1));
    return QRect(0, row * rowHeight_ - 1, viewport()->width(), 2);
}

int CWatchView::AutoScrollDrop(const QMimeData*, std::uint32_t, QPoint point) {
    // Returns 1 only after scrolling by a line, which takes a pointer over the header or in the
    // lowest half row and a list that can still move that way.
    if (point.y() < rowHeight_ && model_->topRow() > 0) {
        model_->scrollVertical(AsmWatchModel::Scroll::LineUp);
        return 1;
    }
    if (point.y() > viewport()->height() - rowHeight_ / 2 && model_->topRow() < model_->verticalRange()) {
        model_->scrollVertical(AsmWatchModel::Scroll::LineDown);
        return 1;
    }
    return 0;
}

int CWatchView::DropTarget(const QMimeData* data, std::uint32_t, QPoint point) {
    const QRect feedback = DrawDropRect(data, 0, point);
    // Works back from the drawn line, so the drop lands where the user saw it. With 16-pixel rows,
    // y = 40 draws the line at 31, and (31 + 1) / 16 - 1 = 1 is the row below topRow().
    const int row = model_->topRow() + (feedback.top() + 1) / rowHeight_ - 1;
    if (isDragRunning()) return model_->dropMove(row) ? 1 : 0;
    std::uint32_t kind = 0, first = 0, last = 0;
    // Data that offers both an address range and text is taken as an address range.
    if (Get_GlobalData_Addr(data, &kind, &first, &last)) return model_->dropAddress(row, kind, first, last) ? 1 : 0;
    QString text;
    if (!Get_GlobalData_Text(data, &text)) return 0;
    // The add dialogs belong to this window: bring it to the front first.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(up)) {
            if (frame->mdiArea()) frame->mdiArea()->setActiveSubWindow(frame);
            break;
        }
    }
    window()->activateWindow();
    const bool shift = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    model_->dropText(row, text.toStdString(), shift);
    return 1;
}
