// The time axis and the rows of a trace time chart, without a toolkit: which
// stretch of the trace is shown and how far it is zoomed, where a time and
// a row land in the chart, how the display scrolls and zooms (extending the
// analysis first when it must reach further), where a dragged mark comes to
// rest among the items, and what a row press and release asks for. The
// kernel trace view and the task trace view draw with it.
//
// Times are trace cycles (f64). The whole trace (last - first) is stretched
// by the scale over the chart, so the display spans (last - first) / scale.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace qel::rtos {

class TimeChart {
public:
    // Extends the analysis up to a time; false (failed or cancelled) leaves
    // the display where it was.
    using ExtendTo = std::function<bool(double)>;

    // Nothing shown: the axis times and the scale are 0; the grid time, the
    // rates and the rows keep their values.
    void clearAxis();
    // After a read: the display runs from the first time to the last
    // analysed one, the scale fits it, the grid is a fifth of it. A display
    // of no span (a trace of one cycle) gets scale 1.
    void startAt(double first, double last, double lastAnalysed);

    double first() const { return first_; }
    double last() const { return last_; }
    double displayStart() const { return start_; }
    double displayEnd() const { return end_; }
    double scale() const { return scale_; }
    double gridTime() const { return grid_; }
    // A grid time of 0 keeps the one before.
    void setGridTime(double grid);
    double expandRate() const { return expandRate_; }
    double reduceRate() const { return reduceRate_; }
    void setRates(double expand, double reduce);
    bool inDisplay(double t) const { return t >= start_ && t <= end_; }

    // The chart's left and right pixel edges.
    void setChart(int left, int right);
    int chartLeft() const { return left_; }
    int chartRight() const { return right_; }
    // x = chart left + trunc((t - display start) * (right - left - 1) /
    // (last - first) * scale), clamped to what an int holds; a trace of no
    // span puts every time at the chart's left.
    int timeToX(double t) const;

    // Zooming. Expand multiplies the scale by the expand rate (at most the
    // largest finite double); reduce divides it by the reduce rate (at least
    // 1.0) and takes the new scale only when the analysis reaches the new
    // end; adjust shows the stretch between two marks.
    bool canReduce() const { return scale_ != 1.0; }
    void expand();
    bool reduce(const ExtendTo& extendTo);
    void adjust(double startMark, double endMark);

    // Scrolls by a time delta, the start kept within the trace; the display
    // moves only when the analysis reaches the new end. Returns the change
    // of the display start (0 when nothing moved).
    double scrollBy(double delta, const ExtendTo& extendTo);
    // Brings a time outside the display to its middle; a time inside it
    // changes nothing. Returns the change of the display start.
    double centreOn(double t, const ExtendTo& extendTo);
    // The horizontal scroll bar: range 0..65535 over the trace and the
    // display start's place in it; range and position 0 while nothing is
    // shown.
    struct ScrollBar {
        int range = 0;
        int position = 0;
    };
    ScrollBar horizontalBar() const;
    enum class Scroll { LineBack, LineForward, PageBack, PageForward, Thumb, ToStart, ToEnd, Other };
    // The time delta a horizontal scroll message asks for (thumbPosition is
    // the new position, taken as 16 bits); 0 for messages that do nothing.
    double horizontalDelta(Scroll scroll, int thumbPosition) const;
    // The vertical bar: range 0..(count - rows that fit) with the first
    // shown row as position, or range 0 when every context fits.
    ScrollBar verticalBar(std::size_t count) const;

    // Grid lines: every time start mark + k * grid time inside the display,
    // with k counted from the start mark. None when the grid time is 0, or
    // when there would be more lines than the chart has pixels (a grid that
    // dense shows nothing but would take long to draw).
    struct GridLine {
        long long k = 0;
        int x = 0;
    };
    std::vector<GridLine> gridLines(double startMark) const;
    // A bar from begin to end (the trace's last time while end is 0): its
    // x span clamped to the chart, or none when it lies wholly outside.
    std::optional<std::pair<int, int>> barSpan(double begin, double end) const;
    bool xInChart(int x) const { return x >= left_ && x <= right_; }

    // Rows: the top row of the client is the header; the context at index i
    // has its middle at (i - first shown) * height + height / 2 + height.
    void setRowHeight(int height) { rowHeight_ = height > 0 ? height : 0; }
    int rowHeight() const { return rowHeight_; }
    void setClientHeight(int height);
    int rowsThatFit() const { return rowsThatFit_; }
    std::size_t firstShownRow() const { return firstShown_; }
    void setFirstShownRow(std::size_t row) { firstShown_ = row; }
    int rowMiddle(std::size_t index) const;
    // The bottom of the last of `count` contexts' rows.
    int rowsBottom(std::size_t count) const;
    bool rowShown(std::size_t index) const;
    // The row index at a client y (y / height - 1 + first shown); none when
    // that is below 0.
    std::optional<std::size_t> rowAt(int y) const;
    // After a resize: when fewer contexts remain from the first shown row on
    // than rows fit, the first shown row moves up by the difference.
    void fitRows(std::size_t count);
    // Scrolls the rows by delta: up at most to the first context, down only
    // while more contexts than rows that fit remain below the first shown
    // row, and at most by that excess. True when they moved.
    bool scrollRows(long long delta, std::size_t count);

    // Marks: 0 the start mark, 1 the end mark, 2 the indicator; a mark
    // without a time is not set.
    using MarkTimes = std::array<std::optional<double>, 3>;
    // Whether x is close enough to grab a line (under 2 pixels).
    static bool nearLine(int lineX, int x);
    // The mark a press at x grabs: the indicator first, then the end mark,
    // then the start mark, each only while it is in the display.
    std::optional<std::size_t> markAt(const MarkTimes& marks, int x) const;
    // Where a dragged mark on item `markItem` comes to rest for a mouse at
    // x, the items' times in list order: walking towards the mouse from the
    // mark's item, the walk stops at the first item beyond the mark whose x
    // is at or past the mouse; the mark takes it when it is right at the
    // mouse, else the item before it on the way. None when the mouse is at
    // the mark or the walk runs off the list.
    std::optional<std::size_t> dragMark(std::span<const double> itemTimes, std::size_t markItem, int x) const;

private:
    double span() const { return last_ - first_; }
    // The scale made finite and at least a trace-stretching 1.0 when a
    // division gave nonsense.
    static double saneScale(double scale);

    double first_ = 0.0;
    double last_ = 0.0;
    double start_ = 0.0;
    double end_ = 0.0;
    double scale_ = 0.0;
    double grid_ = 0.0;
    double expandRate_ = 1.5;
    double reduceRate_ = 1.5;
    int left_ = 0;
    int right_ = 0;
    int rowHeight_ = 0;
    int rowsThatFit_ = 0;
    std::size_t firstShown_ = 0;
};

// What a row press and release on the name columns ask for.
struct RowMoveResult {
    enum class Kind { None, ToggleVisible, Move };
    Kind kind = Kind::None;
    std::size_t from = 0;
    std::size_t to = 0;
};

// A row move: a press on the text columns below the header and not below
// the last context's row starts it; the release over the text columns on
// the same row toggles that context's visibility, on another row moves it
// there; a release over the chart or off the rows asks for nothing.
class RowMove {
public:
    // False when the press is not on a context's name cells.
    bool press(const TimeChart& chart, int x, int y, int nameRight, std::size_t count);
    bool moving() const { return moving_; }
    // While moving, a mouse left of the chart above the rows or below the
    // client scrolls the rows: -1 up, +1 down, 0 not.
    static int scrollFor(const TimeChart& chart, int x, int y, int clientHeight);
    RowMoveResult release(const TimeChart& chart, int x, int y, std::size_t count);

private:
    bool moving_ = false;
    std::size_t startRow_ = 0;
};

}  // namespace qel::rtos
