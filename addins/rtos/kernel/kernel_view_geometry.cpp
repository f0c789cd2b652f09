// The kernel-state view's grid: column edges, visible rows, scrolling and
// the dragging of a column's right edge.
#include "addins/rtos/kernel/kernel_view_model.h"
#include "addins/rtos/views/view_column.h"

#include <algorithm>
#include <cstdlib>

namespace qel::rtos {

// Maps a column counted within its mode to the one array shared by all modes: column 3 of the
// semaphore mode, whose first column is 16, is element 19. There is no range check, so c must stay
// below the mode's column count.
KernelViewColumn& KernelViewModel::column(int mode, int c) {
    return columns_[static_cast<std::size_t>(kModes[static_cast<std::size_t>(mode)].firstColumn + c)];
}

const KernelViewColumn& KernelViewModel::Column(int mode, int c) const {
    return columns_[static_cast<std::size_t>(kModes[static_cast<std::size_t>(mode)].firstColumn + c)];
}

// Negative sizes become 0, the value that the divisions in this file test for before they use a
// metric.
void KernelViewModel::SetMetrics(int charWidth, int lineHeight) {
    charWidth_ = std::max(charWidth, 0);
    lineHeight_ = std::max(lineHeight, 0);
}

// Works from the character widths, so it belongs after SetMetrics and before LayoutColumns, which
// places the edges from the pixel widths.
void KernelViewModel::CalcColumnPixelWidths() {
    for (KernelViewColumn& c : columns_) c.pixelWidth = c.width * charWidth_;
}

void KernelViewModel::LayoutColumns() {
    for (int m = 0; m < kViewModes; ++m) {
        int x = 0;
        for (int c = 0; c < ColumnCount(m); ++c) {
            KernelViewColumn& col = column(m, c);
            col.left = x;
            col.right = x + col.pixelWidth;
            x = col.right;
        }
    }
    // Runs the size handling again with the unchanged client area, because the last column of each
    // mode must be stretched anew once the left edges have moved.
    OnSize(clientWidth_, clientHeight_, false);
}

int KernelViewModel::TopRow() const {
    int top = 0;
    Item(mode_).GetTopRow(&top);
    return top;
}

int KernelViewModel::HorizontalPosition() const {
    const int slot = kModes[static_cast<std::size_t>(mode_)].queueSlot;
    return slot < 0 ? 0 : positions_[static_cast<std::size_t>(slot)];
}

int KernelViewModel::queueWidthChars() const {
    const int q = QueueColumn();
    return q < 0 ? 0 : Column(mode_, q).width;
}

// Pixel position where the queue text's first character would be drawn, which scrolling can move
// left of the column: with the column at 80, position 5 and 8-pixel characters it is 40. The
// timeout queue has no scroll slot, so its text starts at the column edge.
int KernelViewModel::QueueTextLeft() const {
    if (kModes[static_cast<std::size_t>(mode_)].queueSlot >= 0) {
        return Column(mode_, QueueColumn()).left - HorizontalPosition() * charWidth_;
    }
    if (mode_ == kModeTimeoutQueue) return Column(mode_, 1).left;
    return 0;
}

void KernelViewModel::OnSize(int cx, int cy, bool starting) {
    clientWidth_ = cx;
    clientHeight_ = cy;
    if (lineHeight_ == 0) return;
    // One line goes to the header: a height of 200 with 16-pixel lines gives 12 lines and 11
    // visible rows.
    visibleRows_ = cy / lineHeight_ - 1;
    for (int m = 0; m < kViewModes; ++m) {
        KernelViewColumn& last = column(m, ColumnCount(m) - 1);
        last.right = cx;
        last.pixelWidth = cx - last.left;
        last.width = charWidth_ > 0 ? last.pixelWidth / charWidth_ : 0;
    }
    KernelObjectItem& item = Item(mode_);
    int count = 0;
    if (item.GetRowCount(&count) && count != 0) {
        int top = 0;
        int last = 0;
        item.GetTopRow(&top);
        item.GetLastRow(&last);
        // Empty lines below the last row after the window has grown. With last row 19, top row 15
        // and 11 visible rows, 6 lines are spare, and the positive delta brings earlier rows back
        // in.
        const int spare = visibleRows_ - (last - top + 1);
        if (spare > 0) item.ScrollRows(visibleRows_, spare);
    }
    const int slot = kModes[static_cast<std::size_t>(mode_)].queueSlot;
    if (!starting && slot >= 0) {
        int& position = positions_[static_cast<std::size_t>(slot)];
        // Columns of blank space past the widest text. A 40-character column at position 70 of a
        // 100-character text has 30 left to show, so the position goes back by 10 to 60.
        const int excess = queueWidthChars() - (item.GetMaxWidth() - position);
        if (excess > 0) position = std::max(position - excess, 0);
    }
}

// Gives the scroll range and the position within it, counted in rows from the first row; a zero
// range means that all rows fit.
std::pair<int, int> KernelViewModel::VScrollBar() const {
    const KernelObjectItem& item = Item(mode_);
    int count = 0;
    if (!item.GetRowCount(&count) || count <= visibleRows_) return {0, 0};
    int top = 0;
    int first = 0;
    item.GetTopRow(&top);
    item.GetFirstRow(&first);
    return {count - visibleRows_, top - first};
}

std::pair<int, int> KernelViewModel::HScrollBar() const {
    if (QueueColumn() < 0 || kModes[static_cast<std::size_t>(mode_)].queueSlot < 0 || !info_.IsValid()) return {0, 0};
    const int range = Item(mode_).GetMaxWidth() - queueWidthChars();
    return {std::max(range, 0), HorizontalPosition()};
}

int KernelViewModel::VScroll(ScrollCode code, int position) {
    if (!info_.IsValid()) return 0;
    KernelObjectItem& item = Item(mode_);
    int count = 0;
    item.GetRowCount(&count);
    int delta = 0;
    switch (code) {
        case kLineUp: delta = 1; break;
        case kLineDown: delta = -1; break;
        case kPageUp: delta = visibleRows_; break;
        case kPageDown: delta = -visibleRows_; break;
        // ScrollRows counts towards earlier rows, so the subtraction is reversed: dragging the
        // thumb from 3 to 8 gives -5 and moves the view down.
        case kThumb: delta = VScrollBar().second - position; break;
        // The whole row count is simply a delta large enough to reach either end, as ScrollRows
        // limits it to the rows that exist.
        case kTop: delta = count; break;
        case kBottom: delta = -count; break;
    }
    return item.ScrollRows(visibleRows_, delta);
}

int KernelViewModel::HScroll(ScrollCode code, int position) {
    const int slot = kModes[static_cast<std::size_t>(mode_)].queueSlot;
    if (slot < 0 || !info_.IsValid()) return 0;
    int& current = positions_[static_cast<std::size_t>(slot)];
    int delta = 0;
    switch (code) {
        case kLineUp: delta = -1; break;
        case kLineDown: delta = 1; break;
        case kPageUp: delta = -queueWidthChars(); break;
        case kPageDown: delta = queueWidthChars(); break;
        case kThumb: delta = position - current; break;
        default: break;
    }
    int next = current + delta;
    // The upper limit is negative when the text is narrower than the column, so the clamp to 0 has
    // to come second. The returned delta is the movement left after both clamps.
    next = std::min(next, Item(mode_).GetMaxWidth() - queueWidthChars());
    next = std::max(next, 0);
    delta = next - current;
    current = next;
    return delta;
}

// Only the header line reacts. Where two borders lie close together, the leftmost matching column
// wins.
std::optional<int> KernelViewModel::HotColumn(int x, int y) const {
    if (y < 0 || y > lineHeight_) return std::nullopt;
    for (int c = 0; c < ColumnCount(mode_); ++c) {
        if (nearBorder(Column(mode_, c).right, x)) return c;
    }
    return std::nullopt;
}

bool KernelViewModel::BeginDrag(int x, int y) {
    const auto hot = HotColumn(x, y);
    if (!hot) return false;
    drag_ = *hot;
    column(mode_, *hot).dragPosition = x;
    return true;
}

int KernelViewModel::DragPosition() const { return drag_ ? Column(mode_, *drag_).dragPosition : 0; }

// Moves only the drag position; the column's edges and widths stay as they were until EndDrag
// takes the position over.
void KernelViewModel::MoveDrag(int x) {
    if (!drag_) return;
    KernelViewColumn& col = column(mode_, *drag_);
    col.dragPosition = borderDragX(x, col.left, clientWidth_);
}

void KernelViewModel::EndDrag() {
    if (!drag_) return;
    KernelViewColumn& col = column(mode_, *drag_);
    col.right = col.dragPosition;
    col.pixelWidth = col.dragPosition - col.left;
    // The character width rounds down while the pixel width keeps the remainder: 100 pixels at 8
    // per character store 12 characters. LayoutColumns then shifts the columns to the right and
    // stretches the last one to the client edge again.
    col.width = charWidth_ > 0 ? col.pixelWidth / charWidth_ : 0;
    drag_.reset();
    LayoutColumns();
}

std::optional<std::uint32_t> KernelViewModel::TaskAtLine(int y) const {
    if (mode_ != kModeTask || !info_.IsValid() || lineHeight_ == 0 || y < 0) return std::nullopt;
    const int line = y / lineHeight_;
    if (line == 0) return std::nullopt;
    const int index = line - 1 + TopRow();
    int last = 0;
    Item(mode_).GetLastRow(&last);
    int count = 0;
    Item(mode_).GetRowCount(&count);
    // An empty list also has last row 0, so the test against the count is what rejects index 0
    // there.
    if (index < 0 || index > last || index >= count) return std::nullopt;
    return static_cast<std::uint32_t>(index + 1);
}

}  // namespace qel::rtos
