/*
 * Keeps the columns' widths in characters and derives pixel widths and edges from them, so a new
 * font needs new metrics and a recalculation. SetMetrics only stores the cell size;
 * CalcPixelWidths must follow, and OnSize after it to stretch the last column again. The hit tests
 * and scroll sums then work on those edges and on row numbers passed in by the caller.
 */
#include "addins/rtos/taskpause/task_pause_layout.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace qel::rtos {

TaskPauseListLayout::TaskPauseListLayout() {
    columns_[kPauseColumnId].chars = 5;
    columns_[kPauseColumnName].chars = 12;
    columns_[kPauseColumnPause].chars = 0;
    CalcPixelWidths();
}

void TaskPauseListLayout::SetMetrics(int charWidth, int rowHeight) {
    // At least 1, because both values are divisors further down.
    charWidth_ = std::max(1, charWidth);
    rowHeight_ = std::max(1, rowHeight);
}

void TaskPauseListLayout::CalcPixelWidths() {
    for (auto& c : columns_) c.pixels = c.chars * charWidth_;
    Layout();
}

void TaskPauseListLayout::Layout() {
    int x = 0;
    for (auto& c : columns_) {
        // A hidden column takes no room and keeps its old edges, so code reading edges has to
        // check visible, as BorderAt does.
        if (!c.visible) continue;
        c.left = x;
        c.right = x + c.pixels;
        x = c.right;
    }
}

void TaskPauseListLayout::OnSize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    Layout();
    // The last column takes what is left. With 8-pixel characters the first two end at 40 and 136,
    // so a client 400 wide gives it 264 pixels, or 33 characters.
    auto& last = columns_[kPauseColumnPause];
    last.right = std::max(last.left, width_);
    last.pixels = last.right - last.left;
    last.chars = last.pixels / charWidth_;
}

// One row is taken off for the header: a height of 100 with 16-pixel rows holds 6, so 5 are
// visible. A client too small for the header gives 0.
int TaskPauseListLayout::VisibleRows() const { return std::max(0, height_ / rowHeight_ - 1); }

std::string TaskPauseListLayout::AreaText() const {
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d", columns_[0].chars, columns_[1].chars, columns_[2].chars);
    return text;
}

void TaskPauseListLayout::ApplyAreaText(const std::string& text) {
    std::istringstream in(text);
    // Parsed into a local array first, so text that fails at the third number leaves all the
    // columns as they were.
    std::array<int, kPauseColumns> widths{};
    char comma = 0;
    for (int i = 0; i < kPauseColumns; ++i) {
        if (i > 0 && (!(in >> comma) || comma != ',')) return;
        // Widths come from a file the user may edit: no negative ones and
        // none wider than a screen line could ever be.
        if (!(in >> widths[static_cast<std::size_t>(i)]) || widths[static_cast<std::size_t>(i)] < 0 ||
            widths[static_cast<std::size_t>(i)] > 1024)
            return;
    }
    for (int i = 0; i < kPauseColumns; ++i) columns_[static_cast<std::size_t>(i)].chars = widths[static_cast<std::size_t>(i)];
    CalcPixelWidths();
}

int TaskPauseListLayout::BorderAt(int x, int y) const {
    if (y < 0 || y > rowHeight_) return -1;
    for (int i = 0; i < kPauseColumns; ++i) {
        const auto& c = columns_[static_cast<std::size_t>(i)];
        // With a border at 40 this hits x 39 to 41. Where two borders coincide, the left column
        // wins.
        if (c.visible && x > c.right - 2 && x < c.right + 2) return i;
    }
    return -1;
}

int TaskPauseListLayout::ClampDrag(int column, int x) const {
    const auto& c = columns_[static_cast<std::size_t>(column)];
    // The left limit is applied last and wins in a narrow client. With left 40 and width 400, x 10
    // gives 43 and x 500 gives 397.
    return std::max(c.left + 3, std::min(x, width_ - 3));
}

void TaskPauseListLayout::EndDrag(int column, int x) {
    auto& c = columns_[static_cast<std::size_t>(column)];
    c.right = x;
    c.pixels = std::max(0, x - c.left);
    // The width snaps down to whole characters: left 40 and x 93 give 53 pixels, 6 characters, and
    // a final border at 88.
    c.chars = c.pixels / charWidth_;
    CalcPixelWidths();
    OnSize(width_, height_);
}

int TaskPauseListLayout::RowAt(int x, int y, int topRow, int lastRow) const {
    if (y < rowHeight_ || x < 0 || x > columns_[kPauseColumnPause].left) return -1;
    // The header is screen row 0, hence the -1: top row 2 and y 40 with 16-pixel rows give 2 + 2 -
    // 1 = 3.
    const int row = topRow + y / rowHeight_ - 1;
    return row >= 0 && row <= lastRow ? row : -1;
}

int TaskPauseListLayout::RequestedDelta(int code, int rowCount, int topRow, int firstRow, int position) const {
    switch (code) {
        case kPauseLineUp: return 1;
        case kPauseLineDown: return -1;
        case kPagePauseUp: return VisibleRows();
        case kPagePauseDown: return -VisibleRows();
        case kPauseThumbPosition:
        // Turns the thumb's absolute position into a delta: top row 10, first row 0 and position 4
        // give 6, towards the first row.
        case kPauseThumbTrack: return (topRow - firstRow) - position;
        // Deliberately more than can be scrolled; LimitDelta cuts it to the real distance.
        case kPauseTop: return rowCount;
        case kPauseBottom: return -rowCount;
        default: return 0;
    }
}

int TaskPauseListLayout::LimitDelta(int delta, int topRow, int firstRow, int lastRow) const {
    if (delta > 0) return std::min(delta, topRow - firstRow);
    if (delta < 0) {
        // Rows still hidden below the window: last row 19, top row 10 and 5 visible rows leave 5,
        // so a delta of -20 becomes -5.
        const int room = lastRow - topRow + 1 - VisibleRows();
        if (room <= 0) return 0;
        return std::max(delta, -room);
    }
    return 0;
}

PauseScrollBar TaskPauseListLayout::ScrollBar(bool ready, int rowCount, int topRow, int firstRow) const {
    if (!ready || VisibleRows() >= rowCount) return {};
    return {rowCount - VisibleRows(), topRow - firstRow};
}

}  // namespace qel::rtos
