/*
 * Maps trace times to pixel columns and contexts to pixel rows, and derives zooming, scrolling,
 * the grid and mark dragging from that mapping. After a read or an adjust the display's two ends
 * are given and the scale follows from them; expanding, reducing and scrolling go the other way
 * and set the end to start + (last - first) / scale. Steps that may show more of the trace ask a
 * callback first and change nothing when it refuses. RowMove remembers just the pressed row's
 * index and asks the chart for positions.
 */
#include "addins/rtos/kntrace/time_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace qel::rtos {

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();
constexpr int kHorizontalRange = 65535;

// A pixel coordinate from a double: NaN gives 0, the rest is truncated and
// kept within what an int holds.
int toPixel(double v) {
    // NaN would pass std::clamp unchanged, and converting it to int is undefined.
    if (std::isnan(v)) return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::trunc(v), lo, hi));
}

}  // namespace

// Positive scales below 1 pass unchanged; NaN, zero and negative ones become 1, and infinity
// becomes the largest finite double.
double TimeChart::saneScale(double scale) {
    if (std::isnan(scale) || scale <= 0.0) return 1.0;
    return std::min(scale, kLargest);
}

void TimeChart::clearAxis() { first_ = last_ = start_ = end_ = scale_ = 0.0; }

// With a trace of 0 to 1000 analysed up to 250, the scale is 1000 / 250 = 4 and the grid 50.
// Without any span the grid becomes 0, which gridLines answers with no lines.
void TimeChart::startAt(double first, double last, double lastAnalysed) {
    first_ = first;
    last_ = last;
    start_ = first;
    end_ = lastAnalysed;
    scale_ = end_ != start_ ? saneScale(span() / (end_ - start_)) : 1.0;
    grid_ = (end_ - start_) / 5.0;
}

void TimeChart::setGridTime(double grid) {
    if (grid != 0.0) grid_ = grid;
}

void TimeChart::setRates(double expand, double reduce) {
    expandRate_ = expand;
    reduceRate_ = reduce;
}

void TimeChart::setChart(int left, int right) {
    left_ = left;
    right_ = right;
}

// The - 1 puts the display's end on the last column before the right edge. With the chart at 100
// to 301, a trace of 0 to 1000, scale 4 and start 0, time 125 gives 125 * 200 / 1000 * 4 = 100, so
// x is 200; the end, 250, gives 300.
int TimeChart::timeToX(double t) const {
    if (span() == 0.0) return left_;
    const double offset = (t - start_) * static_cast<double>(right_ - left_ - 1) / span() * scale_;
    return toPixel(static_cast<double>(left_) + std::clamp(std::trunc(offset), -kLargest, kLargest));
}

void TimeChart::expand() {
    const double grown = scale_ * expandRate_;
    scale_ = std::isfinite(grown) ? grown : kLargest;
    end_ = start_ + span() / scale_;
}

// Scale and end stay in locals until the analysis has reached the end, so a refusal leaves both as
// they were. At rate 1.5, scale 3 becomes 2, while 1.2 would become 0.8 and stops at 1.
bool TimeChart::reduce(const ExtendTo& extendTo) {
    const double scale = std::max(1.0, scale_ / reduceRate_);
    const double end = start_ + span() / scale;
    if (!extendTo(end)) return false;
    scale_ = scale;
    end_ = end;
    return true;
}

void TimeChart::adjust(double startMark, double endMark) {
    start_ = startMark;
    end_ = endMark;
    // Equal marks keep the old scale, because there is no stretch to divide by.
    if (startMark != endMark) scale_ = saneScale(span() / (endMark - startMark));
}

// Only the start is held within the trace; the end may pass the last time. In a trace of 0 to 1000
// at scale 4, moving from 900 by 250 stops at 1000, ends at 1250 and returns 100, the distance
// really moved.
double TimeChart::scrollBy(double delta, const ExtendTo& extendTo) {
    double start = start_ + delta;
    if (start < first_) start = first_;
    if (start > last_) start = last_;
    const double end = start + span() / scale_;
    if (!extendTo(end)) return 0.0;
    const double moved = start - start_;
    start_ = start;
    end_ = end;
    return moved;
}

// With 0 to 250 shown, time 400 scrolls by 400 - 125 = 275 and shows 275 to 525. Close to the
// trace's start the limit in scrollBy can leave the time off the middle.
double TimeChart::centreOn(double t, const ExtendTo& extendTo) {
    if (inDisplay(t)) return 0.0;
    return scrollBy(t - (start_ + (end_ - start_) / 2.0), extendTo);
}

TimeChart::ScrollBar TimeChart::horizontalBar() const {
    if (scale_ == 0.0 || span() <= 0.0) return {};
    // A start at the last time gives 65536, one above the range, hence the clamp below.
    const double position = std::trunc((start_ - first_) * 65536.0 / span());
    return {kHorizontalRange, std::clamp(toPixel(position), 0, kHorizontalRange)};
}

double TimeChart::horizontalDelta(Scroll scroll, int thumbPosition) const {
    if (scale_ == 0.0) return 0.0;
    switch (scroll) {
    case Scroll::LineBack: return -span() / (scale_ * 10.0);
    case Scroll::LineForward: return span() / (scale_ * 10.0);
    case Scroll::PageBack: return -span() / scale_;
    case Scroll::PageForward: return span() / scale_;
    case Scroll::Thumb: {
        const int position = thumbPosition & 0xFFFF;
        // scrollBy takes a change, not a place, so the thumb is measured against the bar's present
        // position.
        return (position - horizontalBar().position) * span() / kHorizontalRange;
    }
    // A whole trace length is enough from any start within the trace, as scrollBy stops at the
    // first or last time.
    case Scroll::ToStart: return -span();
    case Scroll::ToEnd: return span();
    case Scroll::Other: break;
    }
    return 0.0;
}

TimeChart::ScrollBar TimeChart::verticalBar(std::size_t count) const {
    const auto fit = static_cast<std::size_t>(std::max(rowsThatFit_, 0));
    if (count <= fit) return {};
    return {static_cast<int>(std::min<std::size_t>(count - fit, std::numeric_limits<int>::max())),
            static_cast<int>(std::min<std::size_t>(firstShown_, std::numeric_limits<int>::max()))};
}

std::vector<TimeChart::GridLine> TimeChart::gridLines(double startMark) const {
    std::vector<GridLine> lines;
    // Written as a negation so that NaN is turned away along with zero and negative grids.
    if (!(grid_ > 0.0) || !std::isfinite(grid_)) return lines;
    // With the start mark at 100, grid 50 and 0 to 250 shown, k runs from -2 to 3.
    const double firstK = std::ceil((start_ - startMark) / grid_);
    const double lastK = std::floor((end_ - startMark) / grid_);
    if (!std::isfinite(firstK) || !std::isfinite(lastK) || lastK < firstK) return lines;
    if (lastK - firstK > static_cast<double>(std::max(right_ - left_, 0))) return lines;
    for (double k = firstK; k <= lastK; ++k) {
        const double t = startMark + k * grid_;
        // Rounding in the multiplication can push the outermost lines just past the display's
        // ends.
        if (!inDisplay(t)) continue;
        lines.push_back({static_cast<long long>(k), timeToX(t)});
    }
    return lines;
}

std::optional<std::pair<int, int>> TimeChart::barSpan(double begin, double end) const {
    int xb = timeToX(begin);
    int xe = timeToX(end == 0.0 ? last_ : end);
    // A bar reaching past both edges has neither end in the chart but still crosses it.
    const bool spans = xb < left_ && xe > right_;
    if (!xInChart(xb) && !xInChart(xe) && !spans) return std::nullopt;
    xb = std::clamp(xb, left_, right_);
    xe = std::clamp(xe, left_, right_);
    return std::pair{xb, xe};
}

// One row is taken off for the header: 300 / 20 - 1 = 14. Set the row height first, since changing
// it later doesn't recompute this. A client lower than one row gives -1.
void TimeChart::setClientHeight(int height) {
    rowsThatFit_ = rowHeight_ > 0 ? height / rowHeight_ - 1 : 0;
}

int TimeChart::rowMiddle(std::size_t index) const {
    // Signed arithmetic lets rows above the first shown one get a negative offset, which
    // connectors to such rows rely on.
    const long long row = static_cast<long long>(index) - static_cast<long long>(firstShown_);
    const long long y = row * rowHeight_ + rowHeight_ / 2 + rowHeight_;
    return static_cast<int>(std::clamp<long long>(y, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int TimeChart::rowsBottom(std::size_t count) const {
    // The + 1 is the header: five rows of height 20, unscrolled, end at 120.
    const long long rows = static_cast<long long>(count) - static_cast<long long>(firstShown_) + 1;
    return static_cast<int>(
        std::clamp<long long>(rows * rowHeight_, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool TimeChart::rowShown(std::size_t index) const {
    // The <= also admits the row that is partly visible below the last full one. The first test
    // keeps the unsigned subtraction from wrapping.
    return index >= firstShown_ && index - firstShown_ <= static_cast<std::size_t>(std::max(rowsThatFit_, 0));
}

std::optional<std::size_t> TimeChart::rowAt(int y) const {
    if (rowHeight_ <= 0) return std::nullopt;
    // At height 20 with row 3 shown first, y 50 gives 2 - 1 + 3 = 4. A y in the header gives row 2
    // there, so callers must rule the header out themselves.
    const long long row = static_cast<long long>(y / rowHeight_) - 1 + static_cast<long long>(firstShown_);
    if (row < 0) return std::nullopt;
    return static_cast<std::size_t>(row);
}

// With 10 contexts, row 8 first and 5 rows fitting, 2 remain, so the first row moves up by 3 to 5.
void TimeChart::fitRows(std::size_t count) {
    const long long remaining = static_cast<long long>(count) - static_cast<long long>(firstShown_);
    if (remaining >= rowsThatFit_) return;
    const long long up = rowsThatFit_ - remaining;
    firstShown_ = static_cast<std::size_t>(std::max<long long>(0, static_cast<long long>(firstShown_) - up));
}

bool TimeChart::scrollRows(long long delta, std::size_t count) {
    if (delta < 0) {
        // Adding 1 before negating and again afterwards keeps the most negative delta from
        // overflowing.
        const auto up = std::min<unsigned long long>(static_cast<unsigned long long>(-(delta + 1)) + 1, firstShown_);
        firstShown_ -= up;
        return up > 0;
    }
    const long long excess =
        static_cast<long long>(count) - static_cast<long long>(firstShown_) - std::max(rowsThatFit_, 0);
    if (delta == 0 || excess <= 0) return false;
    firstShown_ += static_cast<std::size_t>(std::min(delta, excess));
    return true;
}

bool TimeChart::nearLine(int lineX, int x) { return std::abs(static_cast<long long>(lineX) - x) < 2; }

std::optional<std::size_t> TimeChart::markAt(const MarkTimes& marks, int x) const {
    // The marks are painted in the opposite order, so of overlapping ones the topmost is grabbed.
    for (const std::size_t mark : {2u, 1u, 0u}) {
        const auto& t = marks[mark];
        if (t && inDisplay(*t) && nearLine(timeToX(*t), x)) return mark;
    }
    return std::nullopt;
}

std::optional<std::size_t> TimeChart::dragMark(std::span<const double> itemTimes, std::size_t markItem, int x) const {
    if (markItem >= itemTimes.size()) return std::nullopt;
    const double markTime = itemTimes[markItem];
    const int markX = timeToX(markTime);
    if (x == markX) return std::nullopt;
    if (x < markX) {
        for (std::size_t i = markItem; i-- > 0;) {
            const int itemX = timeToX(itemTimes[i]);
            // With items at x 10, 40 and 90 and the mark on the last, a mouse at 30 passes 40,
            // stops at 10 and yields the item at 40; a mouse at 60 leaves the mark where it is.
            // Items at the mark's own time never stop the walk.
            if (itemTimes[i] < markTime && itemX <= x) return itemX == x ? i : i + 1;
        }
        return std::nullopt;
    }
    for (std::size_t i = markItem + 1; i < itemTimes.size(); ++i) {
        const int itemX = timeToX(itemTimes[i]);
        if (itemTimes[i] > markTime && itemX >= x) return itemX == x ? i : i - 1;
    }
    return std::nullopt;
}

bool RowMove::press(const TimeChart& chart, int x, int y, int nameRight, std::size_t count) {
    const auto row = chart.rowAt(y);
    // The header test is needed because rowAt gives a valid row there once the rows are scrolled.
    if (!row || y < chart.rowHeight() || y > chart.rowsBottom(count) || x > nameRight || *row >= count) return false;
    moving_ = true;
    startRow_ = *row;
    return true;
}

int RowMove::scrollFor(const TimeChart& chart, int x, int y, int clientHeight) {
    if (x >= chart.chartLeft()) return 0;
    if (y < chart.rowHeight()) return -1;
    if (y > clientHeight) return 1;
    return 0;
}

// The move ends before the position is checked, so a release anywhere clears it. Both rows are
// indices, so scrolling during the drag doesn't disturb them.
RowMoveResult RowMove::release(const TimeChart& chart, int x, int y, std::size_t count) {
    if (!moving_) return {};
    moving_ = false;
    if (x < 0 || x >= chart.chartLeft()) return {};
    const auto row = chart.rowAt(y);
    if (!row || *row >= count) return {};
    if (*row == startRow_) return {RowMoveResult::Kind::ToggleVisible, startRow_, startRow_};
    return {RowMoveResult::Kind::Move, startRow_, *row};
}

}  // namespace qel::rtos
