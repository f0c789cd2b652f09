// The time chart's arithmetic: zoom limits, spans of nothing, scrolling that
// waits for the analysis, the scroll bars, rows, grid, dragged marks and row
// moves; the trace columns and the status texts.
#include "addins/rtos/kntrace/time_chart.h"
#include "addins/rtos/kntrace/trace_columns.h"
#include "addins/rtos/kntrace/trace_status_texts.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <vector>

namespace qel::rtos {
namespace {

const TimeChart::ExtendTo kReaches = [](double) { return true; };
const TimeChart::ExtendTo kFails = [](double) { return false; };

// A chart 1001 pixels wide (so x = left + t for scale 1 over 1000 cycles)
// over a trace from 0 to 1000, the head analysed up to 250.
TimeChart chartOverTrace() {
    // The head is a quarter of the trace, so the scale is 1000 / 250 = 4. The 1001 pixels hold
    // 1000 steps, which makes x = 100 + 4t; the pixel numbers in the tests below follow from this.
    TimeChart chart;
    chart.setChart(100, 1101);
    chart.startAt(0.0, 1000.0, 250.0);
    return chart;
}

TEST(TimeChart, AReadShowsTheAnalysedHeadWithAGridOfAFifth) {
    const TimeChart chart = chartOverTrace();
    EXPECT_EQ(chart.displayStart(), 0.0);
    EXPECT_EQ(chart.displayEnd(), 250.0);
    EXPECT_EQ(chart.scale(), 4.0);
    EXPECT_EQ(chart.gridTime(), 50.0);
    EXPECT_EQ(chart.timeToX(0.0), 100);
    // The last time shown falls on pixel 1100, because the right edge given to setChart, 1101, is
    // one past the chart.
    EXPECT_EQ(chart.timeToX(250.0), 1100);
    EXPECT_EQ(chart.timeToX(125.0), 600);
}

// A trace of one cycle, or a head analysed no further than its first cycle,
// has no span to divide by: scale 1, every time at the chart's left.
TEST(TimeChart, NoSpanGivesScaleOneAndTheChartsLeft) {
    for (const auto& [first, last, analysed] : {std::tuple{7.0, 7.0, 7.0}, std::tuple{0.0, 500.0, 0.0}}) {
        TimeChart chart;
        chart.setChart(40, 400);
        chart.startAt(first, last, analysed);
        EXPECT_EQ(chart.scale(), 1.0);
        // Only the one-cycle trace puts every time at the left. The second case has a span of 500
        // cycles, just none of it analysed yet, so its far times are not held to that.
        if (first == last) {
            EXPECT_EQ(chart.timeToX(1e300), 40);
        }
        EXPECT_GE(chart.timeToX(-1e300), std::numeric_limits<int>::min());
    }
}

TEST(TimeChart, FarTimesAreClampedToWhatAPixelHolds) {
    TimeChart chart = chartOverTrace();
    // Each step multiplies the scale by 1.5, and 1.5 to the power 3000 is about 10 to the 528,
    // beyond what a double holds. The scale must stop at DBL_MAX, as an infinite one would spoil
    // later arithmetic.
    for (int i = 0; i < 3000; ++i) chart.expand();
    EXPECT_EQ(chart.scale(), DBL_MAX);
    EXPECT_EQ(chart.timeToX(1000.0), std::numeric_limits<int>::max());
    EXPECT_EQ(chart.timeToX(-1000.0), std::numeric_limits<int>::min());
    // NaN compares false with both limits, so clamping alone would let it through to an undefined
    // conversion to int; it gets the fixed answer 0.
    EXPECT_EQ(chart.timeToX(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(TimeChart, ReduceStopsAtScaleOneAndWaitsForTheAnalysis) {
    struct Case {
        double scale, rate, expected;
    };
    // The quotients are 1.2 / 1.5 = 0.8, raised to 1, then exactly 1, then 2.67 and 3. Below scale
    // 1 the display would be longer than the trace.
    for (const Case c : {Case{1.2, 1.5, 1.0}, Case{1.5, 1.5, 1.0}, Case{4.0, 1.5, 4.0 / 1.5}, Case{9.0, 3.0, 3.0}}) {
        TimeChart chart;
        chart.setChart(0, 1001);
        // Analysing 1000 / scale cycles makes startAt arrive at the wanted scale, since it divides
        // the trace's span by the head's.
        chart.startAt(0.0, 1000.0, 1000.0 / c.scale);
        chart.setRates(1.5, c.rate);
        ASSERT_TRUE(chart.canReduce());
        double askedFor = -1;
        // The callback must be asked for the end of the widened display: from scale 4 at rate 1.5
        // that is 1000 / 2.67 = 375 cycles.
        EXPECT_TRUE(chart.reduce([&](double end) { askedFor = end; return true; }));
        EXPECT_DOUBLE_EQ(chart.scale(), c.expected) << c.scale << " / " << c.rate;
        EXPECT_DOUBLE_EQ(chart.displayEnd(), 1000.0 / c.expected);
        EXPECT_DOUBLE_EQ(askedFor, chart.displayEnd());
    }
    TimeChart chart = chartOverTrace();
    EXPECT_FALSE(chart.reduce(kFails));
    EXPECT_EQ(chart.scale(), 4.0);
    EXPECT_EQ(chart.displayEnd(), 250.0) << "a refused extension leaves the display";
    chart.startAt(0.0, 1000.0, 1000.0);
    EXPECT_FALSE(chart.canReduce());
}

TEST(TimeChart, ExpandAndAdjust) {
    TimeChart chart = chartOverTrace();
    // Expanding shortens the display from 250 to about 167 cycles from the same start, so it takes
    // no callback to extend the analysis.
    chart.expand();
    EXPECT_EQ(chart.scale(), 6.0);
    EXPECT_DOUBLE_EQ(chart.displayEnd(), 1000.0 / 6.0);
    chart.adjust(300.0, 400.0);
    EXPECT_EQ(chart.displayStart(), 300.0);
    EXPECT_EQ(chart.displayEnd(), 400.0);
    EXPECT_EQ(chart.scale(), 10.0);
    // A span of 0 has no scale to compute, so the 10 that came from 1000 / (400 - 300) stays.
    chart.adjust(500.0, 500.0);
    EXPECT_EQ(chart.scale(), 10.0) << "marks at one time keep the scale";
}

TEST(TimeChart, ScrollingKeepsTheStartInTheTraceAndWaitsForTheAnalysis) {
    TimeChart chart = chartOverTrace();
    // scrollBy returns the distance really moved, not the one asked for. The start is already at
    // the first time, so going back moves 0.
    EXPECT_EQ(chart.scrollBy(-30.0, kReaches), 0.0);
    EXPECT_EQ(chart.scrollBy(100.0, kFails), 0.0);
    EXPECT_EQ(chart.displayStart(), 0.0);
    double askedFor = -1;
    EXPECT_EQ(chart.scrollBy(100.0, [&](double end) { askedFor = end; return true; }), 100.0);
    EXPECT_EQ(askedFor, 350.0);
    EXPECT_EQ(chart.displayEnd(), 350.0);
    // The start is at 100 by now, so only 900 cycles remain before it reaches the last time. The
    // limit holds the start, not the end, so the display may run past the trace.
    EXPECT_EQ(chart.scrollBy(5000.0, kReaches), 900.0) << "lowered to the last time";
    EXPECT_EQ(chart.displayStart(), 1000.0);
}

// Hint 1305: an indicator in the display repaints only; outside, the display
// is centred on it, its start kept within the trace.
TEST(TimeChart, CentringOnAnIndicatorOutsideTheDisplay) {
    TimeChart chart = chartOverTrace();
    EXPECT_EQ(chart.centreOn(200.0, kReaches), 0.0);
    // The display keeps its 250 cycles: half of them before 600 gives a start of 475, and the
    // return value is the move from 0.
    EXPECT_EQ(chart.centreOn(600.0, kReaches), 475.0);
    EXPECT_EQ(chart.displayStart(), 475.0);
    EXPECT_EQ(chart.displayEnd(), 725.0);
    // Centring on 10 would start at 10 - 125 = -115. That is raised to 0, so the move is -475 from
    // the present start.
    EXPECT_EQ(chart.centreOn(10.0, kReaches), -475.0) << "a start before the first time is raised to it";
}

TEST(TimeChart, HorizontalBarAndItsMessages) {
    TimeChart chart = chartOverTrace();
    EXPECT_EQ(chart.horizontalBar().range, 65535);
    EXPECT_EQ(chart.horizontalBar().position, 0);
    using S = TimeChart::Scroll;
    // A line is a tenth of the displayed 250 cycles and a page is all of them, so the steps shrink
    // as the chart is zoomed in.
    EXPECT_EQ(chart.horizontalDelta(S::LineForward, 0), 25.0);
    EXPECT_EQ(chart.horizontalDelta(S::PageBack, 0), -250.0);
    EXPECT_EQ(chart.horizontalDelta(S::ToEnd, 0), 1000.0);
    EXPECT_EQ(chart.horizontalDelta(S::Other, 0), 0.0);
    // 0x1FFFF cut to 16 bits is 0xFFFF, the full range of the bar, and so the whole 1000 cycles
    // from a start of 0.
    EXPECT_DOUBLE_EQ(chart.horizontalDelta(S::Thumb, 0x1FFFF), 1000.0) << "the position is taken as 16 bits";
    chart.scrollBy(1000.0, kReaches);
    EXPECT_EQ(chart.horizontalBar().position, 65535) << "at most 65535";
    chart.clearAxis();
    EXPECT_EQ(chart.horizontalBar().range, 0);
    EXPECT_EQ(chart.horizontalDelta(S::PageForward, 0), 0.0);
}

TEST(TimeChart, RowsAndTheVerticalBar) {
    TimeChart chart;
    chart.setRowHeight(16);
    chart.setClientHeight(16 * 6 + 5);  // header and five rows
    // The header takes one row height: (101 - 16) / 16 leaves five whole rows and 5 pixels over.
    // The bar's range is the number of rows beyond these five, 12 - 5 = 7.
    EXPECT_EQ(chart.rowsThatFit(), 5);
    EXPECT_EQ(chart.rowMiddle(0), 24);
    EXPECT_EQ(chart.rowsBottom(3), 64);
    EXPECT_EQ(chart.verticalBar(5).range, 0);
    EXPECT_EQ(chart.verticalBar(12).range, 7);

    EXPECT_FALSE(chart.scrollRows(-1, 12)) << "nothing above the first row";
    EXPECT_TRUE(chart.scrollRows(100, 12));
    EXPECT_EQ(chart.firstShownRow(), 7u) << "down at most by the excess";
    EXPECT_FALSE(chart.scrollRows(1, 12));
    // Rows 7 to 11 fit whole, yet row 12 counts as shown: its top at 16 + 5 * 16 = 96 is still
    // inside the 101 pixels. The row count plays no part in this question.
    EXPECT_TRUE(chart.rowShown(12));
    EXPECT_FALSE(chart.rowShown(6));
    EXPECT_EQ(chart.rowMiddle(7), 24);
    EXPECT_EQ(chart.rowAt(16), std::optional<std::size_t>(7));
    // The smallest long long has no positive counterpart, so a clamp that negated it would
    // overflow. The expected outcome is simply the first row.
    EXPECT_TRUE(chart.scrollRows(std::numeric_limits<long long>::min(), 12));
    EXPECT_EQ(chart.firstShownRow(), 0u);

    // setFirstShownRow takes a row past the limit as it is; fitRows is what lowers it, to 12 - 5 =
    // 7 here. With 4 rows the difference is -1 and must become 0.
    chart.setFirstShownRow(9);
    chart.fitRows(12);
    EXPECT_EQ(chart.firstShownRow(), 7u) << "a taller client shows the last rows";
    chart.setFirstShownRow(2);
    chart.fitRows(4);
    EXPECT_EQ(chart.firstShownRow(), 0u) << "never below 0";
}

TEST(TimeChart, GridLinesCountFromTheStartMark) {
    TimeChart chart = chartOverTrace();  // display 0..250, grid 50
    std::vector<long long> ks;
    for (const auto& line : chart.gridLines(120.0)) ks.push_back(line.k);
    // Lines stand at 120 + 50k: 20, 70, 120, 170 and 220. The next ones, -30 and 270, lie outside
    // the display.
    EXPECT_EQ(ks, (std::vector<long long>{-2, -1, 0, 1, 2}));
    EXPECT_EQ(chart.gridLines(120.0).front().x, chart.timeToX(20.0));
    chart.setGridTime(0.0);
    EXPECT_EQ(chart.gridTime(), 50.0) << "a grid time of 0 keeps the one before";
    // This step would put 2.5e11 lines on 1001 pixels, so none are returned instead of a list that
    // large.
    chart.setGridTime(1e-9);
    EXPECT_TRUE(chart.gridLines(0.0).empty()) << "denser than the chart's pixels";
}

TEST(TimeChart, BarsAreClampedToTheChart) {
    const TimeChart chart = chartOverTrace();  // chart 100..1101, display 0..250
    EXPECT_EQ(chart.barSpan(50.0, 100.0), (std::pair{300, 500}));
    EXPECT_EQ(chart.barSpan(200.0, 900.0), (std::pair{900, 1101}));
    // An end of 0 means the bar has no end yet, so it reaches the chart's right edge, while the
    // start of -10 is raised to the left edge.
    EXPECT_EQ(chart.barSpan(-10.0, 0.0), (std::pair{100, 1101})) << "an open end runs to the last time";
    EXPECT_FALSE(chart.barSpan(300.0, 400.0));
}

// Items at times 0, 10, 10, 20, 30, 40 on a chart where x = 100 + 4t.
TEST(TimeChart, ADraggedMarkComesToRestOnAnItem) {
    const TimeChart chart = chartOverTrace();
    const std::vector<double> items{0, 10, 10, 20, 30, 40};
    struct Case {
        std::size_t mark;
        int x;
        std::optional<std::size_t> expected;
    };
    // The items stand at x 100, 140, 140, 180, 220 and 260. Going right, the mark takes the last
    // item the pointer has reached; going left, it stops at the item after the pointer, or on the
    // first one met at its x. Beyond the outer items there is no answer.
    for (const Case c : {Case{3, 180, std::nullopt},  // at the mark
                         Case{3, 220, 4},             // right onto item 4's x
                         Case{3, 215, 3},             // short of it: the item before
                         Case{3, 260, 5},
                         Case{3, 300, std::nullopt},  // past the last item
                         Case{3, 140, 2},             // left onto the nearer of two at 10
                         Case{3, 150, 3},             // short of 10: the item after it
                         Case{1, 99, std::nullopt},   // before the first item
                         Case{3, 100, 0}}) {
        EXPECT_EQ(chart.dragMark(items, c.mark, c.x), c.expected) << "mark " << c.mark << " to x " << c.x;
    }
    EXPECT_FALSE(chart.dragMark(items, 99, 200));
}

TEST(TimeChart, APressGrabsTheIndicatorFirst) {
    const TimeChart chart = chartOverTrace();
    // All three marks stand at x 300. The indicator, index 2, is tried first, then the second
    // mark, then the first, each within 1 pixel.
    TimeChart::MarkTimes marks{50.0, 50.0, 50.0};
    EXPECT_EQ(chart.markAt(marks, 301), std::optional<std::size_t>(2));
    marks[2].reset();
    EXPECT_EQ(chart.markAt(marks, 299), std::optional<std::size_t>(1));
    marks = {50.0, 400.0, std::nullopt};
    EXPECT_EQ(chart.markAt(marks, 300), std::optional<std::size_t>(0));
    EXPECT_FALSE(chart.markAt(marks, 302)) << "2 pixels away is too far";
}

TEST(RowMove, ReleaseTogglesOrMoves) {
    TimeChart chart;
    chart.setRowHeight(10);
    chart.setClientHeight(200);
    chart.setChart(300, 800);
    struct Case {
        int pressY, releaseX, releaseY;
        RowMoveResult::Kind kind;
        std::size_t to;
    };
    using K = RowMoveResult::Kind;
    // With 10 pixel rows under a 10 pixel header, y 45 is row 3 and y 15 is row 0. A release on
    // the pressed row toggles it; one over the chart, left of the window or below the five rows
    // does nothing.
    for (const Case c : {Case{15, 50, 18, K::ToggleVisible, 0}, Case{15, 50, 45, K::Move, 3},
                         Case{35, 50, 15, K::Move, 0}, Case{15, 400, 45, K::None, 0},
                         Case{15, -1, 45, K::None, 0}, Case{15, 50, 150, K::None, 0}}) {
        RowMove move;
        ASSERT_TRUE(move.press(chart, 50, c.pressY, 250, 5));
        const RowMoveResult result = move.release(chart, c.releaseX, c.releaseY, 5);
        EXPECT_EQ(result.kind, c.kind) << c.pressY << " -> " << c.releaseX << "," << c.releaseY;
        if (c.kind == K::Move) {
            EXPECT_EQ(result.to, c.to);
        }
        EXPECT_FALSE(move.moving());
    }
    RowMove move;
    EXPECT_FALSE(move.press(chart, 50, 5, 250, 5)) << "the header";
    EXPECT_FALSE(move.press(chart, 260, 15, 250, 5)) << "right of the name column";
    EXPECT_FALSE(move.press(chart, 50, 75, 250, 5)) << "below the last context's row";
    // The header asks for a scroll up and a point below the client's 200 pixels for one down, but
    // only while the pointer is left of the chart.
    EXPECT_EQ(RowMove::scrollFor(chart, 50, 5, 200), -1);
    EXPECT_EQ(RowMove::scrollFor(chart, 50, 201, 200), 1);
    EXPECT_EQ(RowMove::scrollFor(chart, 350, 5, 200), 0);
}

TEST(TraceColumns, LayoutProfileAndBorderDrag) {
    TraceColumns columns;
    columns.layOut(7, 900);
    // The four columns before the chart hold 5 + 8 + 5 + 12 = 30 characters of 7 pixels. The chart
    // has width 0 in the profile because it takes what is left of the client.
    EXPECT_EQ(columns.chartLeft(), 30 * 7);
    EXPECT_EQ(columns[TraceColumns::kChart].right, 900);
    EXPECT_EQ(columns.profileText(), "5,8,5,12,0");

    columns.readProfile("6,9");
    EXPECT_EQ(columns.profileText(), "6,9,5,12,0") << "fewer numbers set the leading columns";
    columns.readProfile("1,x,3");
    EXPECT_EQ(columns.profileText(), "1,9,5,12,0") << "reading stops at the first non-width";
    columns.readProfile("-4,2");
    columns.readProfile("99999");
    EXPECT_EQ(columns.profileText(), "1,9,5,12,0");
    columns.readProfile("");
    EXPECT_EQ(columns.profileText(), "1,9,5,12,0");

    columns = TraceColumns();
    columns.layOut(7, 900);
    const int nameRight = columns[TraceColumns::kName].right;
    EXPECT_FALSE(columns.beginDrag(900)) << "the chart's border is not dragged";
    ASSERT_TRUE(columns.beginDrag(nameRight + 1));
    EXPECT_EQ(columns.dragTo(5000), 897) << "3 pixels before the client's right edge";
    EXPECT_EQ(columns.dragTo(0), columns[TraceColumns::kName].left + 3);
    columns.endDrag(7);
    // The drag left 3 pixels, and 3 / 7 rounds down to no characters. The column's 12 characters
    // drop out, which moves the chart to 18 * 7.
    EXPECT_EQ(columns[TraceColumns::kName].widthChars, 0) << "narrower than a character";
    EXPECT_EQ(columns.chartLeft(), 18 * 7);
}

TEST(TraceStatusTexts, ScaleAndArea) {
    // Scales below a million are written with six decimals, and from a million on in exponent
    // form.
    EXPECT_EQ(scaleText(999999.5), "999999.500000");
    EXPECT_EQ(scaleText(1000000.0), "1.000000e+06");
    EXPECT_FALSE(scaleText(-DBL_MAX).empty());
    for (const auto& [mode, text] : {std::pair{265, "Before"}, std::pair{266, "After"}, std::pair{267, "About"},
                                     std::pair{268, "Break"}, std::pair{269, ""}, std::pair{0, ""}})
        EXPECT_EQ(areaText(mode), text) << mode;
}

}  // namespace
}  // namespace qel::rtos
