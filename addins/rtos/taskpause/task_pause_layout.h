// The task list's geometry without the toolkit: three columns on the
// font's character grid, the rows that fit, the header's border drags, the
// row a click hits, the saved column widths and the scrolling of the rows.
#pragma once

#include <array>
#include <string>

namespace qel::rtos {

struct TaskPauseColumn {
    int visible = 1;
    int chars = 0;   // width in characters
    int left = 0;    // pixel edges
    int right = 0;
    int dragX = 0;   // x of a border drag in progress
    int pixels = 0;  // width in pixels
};

inline constexpr int kPauseColumns = 3;
inline constexpr std::array<const char*, kPauseColumns> kPauseHeaders{"ID", "(name)", "Pause"};
inline constexpr int kPauseColumnId = 0;
inline constexpr int kPauseColumnName = 1;
inline constexpr int kPauseColumnPause = 2;

// Scroll requests, numbered as the scroll bar's codes.
enum PauseScroll { kPauseLineUp, kPauseLineDown, kPagePauseUp, kPagePauseDown, kPauseThumbPosition, kPauseThumbTrack,
                   kPauseTop, kPauseBottom };

struct PauseScrollBar {
    int max = 0;
    int position = 0;
};

class TaskPauseListLayout {
public:
    TaskPauseListLayout();

    void SetMetrics(int charWidth, int rowHeight);
    int charWidth() const { return charWidth_; }
    int rowHeight() const { return rowHeight_; }
    // Pixel widths from the widths in characters, then the edges from x 0.
    void CalcPixelWidths();
    void Layout();
    // The last column reaches the client's right edge.
    void OnSize(int width, int height);
    int clientWidth() const { return width_; }
    int clientHeight() const { return height_; }
    // Fully visible rows below the header.
    int VisibleRows() const;
    const TaskPauseColumn& Column(int index) const { return columns_[static_cast<std::size_t>(index)]; }

    // "ViewAreaSize": the widths in characters as "%d,%d,%d"; an empty or
    // incomplete value keeps what is there.
    std::string AreaText() const;
    void ApplyAreaText(const std::string& text);

    // The column whose right border lies strictly within 2 pixels of a
    // header point; -1 elsewhere.
    int BorderAt(int x, int y) const;
    // A dragged border stays 3 pixels inside its column and the client.
    int ClampDrag(int column, int x) const;
    // Moves the drag line of a column to a (clamped) x.
    void DragTo(int column, int x) { columns_[static_cast<std::size_t>(column)].dragX = ClampDrag(column, x); }
    void EndDrag(int column, int x);

    // The list row a press selects (top row + screen row - 1), or -1 for
    // the header, the pause column and beyond the list's last row.
    int RowAt(int x, int y, int topRow, int lastRow) const;

    // The row delta a request asks for (positive towards the first row).
    int RequestedDelta(int code, int rowCount, int topRow, int firstRow, int position) const;
    // The delta the list allows.
    int LimitDelta(int delta, int topRow, int firstRow, int lastRow) const;
    PauseScrollBar ScrollBar(bool ready, int rowCount, int topRow, int firstRow) const;

private:
    std::array<TaskPauseColumn, kPauseColumns> columns_{};
    int charWidth_ = 8;
    int rowHeight_ = 16;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace qel::rtos
