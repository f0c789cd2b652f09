// The kernel-state view's model: row scrolling, the grid, the commands'
// states, the status bars of the modes, column dragging, the task under a
// double click and the settings.
#include "kernel_fixture.h"

#include "host/frame/app/vqb_core_app.h"

#include <gtest/gtest.h>

#include <map>

namespace qel::rtos::test {
namespace {

using qel::test::KernelImage;
using qel::test::sampleKernel;

// An in-memory settings store. Section and key are joined with a slash, so a test can seed or
// inspect an entry directly through the public map, for example "S/KViewMode".
class MapStore final : public SettingsStore {
public:
    std::string read(const std::string& section, const std::string& key) override {
        // Looks up with find, since operator[] would add an empty entry on every read. A key that
        // was never written reads as an empty string.
        const auto found = values.find(section + "/" + key);
        return found == values.end() ? std::string() : found->second;
    }
    void write(const std::string& section, const std::string& key, const std::string& value) override {
        values[section + "/" + key] = value;
    }
    std::map<std::string, std::string> values;
};

TEST_P(KernelModelTest, RowsScrollWithinTheirRange) {
    KernelViewModel& m = open(sampleKernel());
    m.SetMetrics(8, 10);
    m.CalcColumnPixelWidths();
    m.LayoutColumns();
    // Lines are 10 pixels high, so 30 pixels hold the header and rows at 10-19 and 20-29. The
    // metrics, pixel widths and layout are set first, because the size is judged in those units.
    m.OnSize(800, 30, false);  // a header and two whole lines
    ASSERT_EQ(m.VisibleRows(), 2);
    KernelObjectItem& tasks = m.Item(kModeTask);
    struct Case {
        ScrollCode code;
        int position;
        int moved;
        int top;
    };
    // Five rows, two shown: the top row runs from 0 to 3.
    const Case cases[] = {{kLineUp, 0, 0, 0},   {kLineDown, 0, -1, 1}, {kPageDown, 0, -2, 3},
                          {kLineDown, 0, 0, 3}, {kTop, 0, 3, 0},       {kBottom, 0, -3, 3},
                          {kThumb, 0, 3, 0},    {kThumb, 2, -2, 2},    {kPageUp, 0, 2, 0}};
    // The cases form one sequence: each starts from the top row the previous one left. The result
    // is the old top row minus the new one, so moving down is negative: a page down from row 1
    // lands on 3 and returns -2.
    for (const Case& c : cases) {
        EXPECT_EQ(m.VScroll(c.code, c.position), c.moved) << c.code << " " << c.position;
        EXPECT_EQ(m.TopRow(), c.top) << c.code << " " << c.position;
    }
    // A positive count scrolls towards the first row. The thumb and page cases above left the top
    // row at 0, so 100 moves nothing, while -100 is cut to the three rows that remain.
    EXPECT_EQ(tasks.ScrollRows(2, 100), 0);
    EXPECT_EQ(tasks.ScrollRows(2, -100), -3);
    // The pair is the largest top row, 5 - 2 = 3, followed by the current one.
    EXPECT_EQ(m.VScrollBar(), (std::pair{3, 3}));
    // A taller window pulls the rows back so the lines are filled.
    m.OnSize(800, 60, false);
    EXPECT_EQ(m.TopRow(), 0);
    EXPECT_EQ(m.VScrollBar(), (std::pair{0, 0}));
    // After a stop each mode keeps where it was scrolled.
    m.OnSize(800, 30, false);
    // Scrolls to the end before the stop event, so that a view which went back to its first row on
    // 1002 would fail the check.
    m.VScroll(kBottom, 0);
    m.OnUpdate(1002);
    EXPECT_EQ(m.TopRow(), 3);
    // Double clicks: line 2 with the top row 3 is task 5; the header and
    // lines below the last task open nothing.
    EXPECT_EQ(m.TaskAtLine(25), std::optional<std::uint32_t>(5));
    EXPECT_EQ(m.TaskAtLine(5), std::nullopt);
    EXPECT_EQ(m.TaskAtLine(35), std::nullopt);
}

TEST_P(KernelModelTest, TheQueueColumnScrollsSidewaysInTheQueueModesOnly) {
    KernelViewModel& m = open(sampleKernel());
    m.SetMetrics(8, 10);
    m.CalcColumnPixelWidths();
    m.LayoutColumns();
    m.OnSize(808, 100, false);
    m.SetMode(kModeReadyQueue);
    // The column spans from 40 pixels to the edge: 96 characters of 2048.
    EXPECT_EQ(m.HScrollBar(), (std::pair{2048 - 96, 0}));
    EXPECT_EQ(m.HScroll(kLineUp, 0), 0);
    EXPECT_EQ(m.HScroll(kLineDown, 0), 1);
    EXPECT_EQ(m.HScroll(kPageDown, 0), 96);
    // Positions so far are 0, 1 and 97. The thumb asks for 5000 but is held at 1952, so 1855 is
    // returned. Unlike VScroll, a positive result here means a move towards the end.
    EXPECT_EQ(m.HScroll(kThumb, 5000), 2048 - 96 - 97);
    EXPECT_EQ(m.HorizontalPosition(), 2048 - 96);
    // The text starts at the column's left edge less the hidden characters in pixels: 40 - 1952 *
    // 8 = -15576.
    EXPECT_EQ(m.QueueTextLeft(), 40 - (2048 - 96) * 8);
    m.SetMode(kModeTimeoutQueue);
    EXPECT_EQ(m.HScrollBar(), (std::pair{0, 0}));
    EXPECT_EQ(m.HScroll(kLineDown, 0), 0);
}

TEST_P(KernelModelTest, CommandsAndStatusBarsFollowTheModeAndTheKernel) {
    KernelImage image = sampleKernel();
    // Without this symbol the model offers no modes and no context, while the font and status bar
    // commands stay usable.
    image.omit("kn_version");
    KernelViewModel& none = open(image);
    for (std::uint32_t id = kn_command::kModeFirst; id < kn_command::kModeFirst + 9; ++id) {
        EXPECT_FALSE(none.State(id).enabled) << id;
        EXPECT_FALSE(none.State(id).checked) << id;
    }
    EXPECT_TRUE(none.State(kn_command::kFont).enabled);
    EXPECT_TRUE(none.State(kn_command::kStatusBar).checked);
    EXPECT_FALSE(none.State(kn_command::kContext).enabled);

    KernelViewModel& m = open(sampleKernel());
    EXPECT_TRUE(m.State(kn_command::kModeFirst).checked);
    EXPECT_TRUE(m.State(kn_command::kContext).enabled);
    // The three flags stand, in order, for the bar of Task, of Alarm Handler and of Ready Queue.
    // At most one is set, and none when the mode has no bar or its bar is hidden.
    EXPECT_EQ(m.Bars(), (BarChoice{true, false, false}));
    // Hiding the Task bar, to Ready Queue and back.
    m.ToggleStatusBar();
    EXPECT_EQ(m.Bars(), BarChoice{});
    EXPECT_FALSE(m.State(kn_command::kStatusBar).checked);
    EXPECT_TRUE(m.SetMode(kModeReadyQueue));
    // SetMode reports whether the mode changed, so choosing the current one again returns false.
    EXPECT_FALSE(m.SetMode(kModeReadyQueue));
    // Hiding is remembered for each mode: Ready Queue still shows its bar, and Task is still
    // without one on the return.
    EXPECT_EQ(m.Bars(), (BarChoice{false, false, true}));
    EXPECT_TRUE(m.SetMode(kModeTask));
    EXPECT_EQ(m.Bars(), BarChoice{});
    EXPECT_TRUE(m.SetMode(kModeAlarmHandler));
    EXPECT_EQ(m.Bars(), (BarChoice{false, true, false}));
    EXPECT_TRUE(m.SetMode(kModeTimeoutQueue));
    EXPECT_EQ(m.Bars(), BarChoice{});
    // Timeout Queue has no bar to show, so the command is both disabled and unchecked there.
    EXPECT_FALSE(m.State(kn_command::kStatusBar).enabled);
    EXPECT_FALSE(m.State(kn_command::kStatusBar).checked);
    // Events the view does not handle cause no repaint; a reset empties it.
    EXPECT_FALSE(m.OnUpdate(1009));
    EXPECT_TRUE(m.OnUpdate(1003));
    EXPECT_FALSE(m.State(kn_command::kContext).enabled);
    EXPECT_EQ(m.Status().runTask, "");
}

TEST_P(KernelModelTest, AColumnEdgeDragsWithinItsLimits) {
    KernelViewModel& m = open(sampleKernel());
    m.SetMetrics(8, 10);
    m.CalcColumnPixelWidths();
    m.LayoutColumns();
    m.OnSize(800, 100, false);
    // "ID" spans 0-40: its edge is hot one pixel either side, not two.
    EXPECT_EQ(m.HotColumn(39, 5), std::optional<int>(0));
    EXPECT_EQ(m.HotColumn(41, 5), std::optional<int>(0));
    EXPECT_EQ(m.HotColumn(42, 5), std::nullopt);
    EXPECT_EQ(m.HotColumn(40, 11), std::nullopt);
    ASSERT_TRUE(m.BeginDrag(40, 5));
    m.MoveDrag(0);
    // The drag stops three pixels from the column's left edge at 0 and, below, three pixels from
    // the window's right edge at 800.
    EXPECT_EQ(m.DragPosition(), 3);
    m.MoveDrag(5000);
    EXPECT_EQ(m.DragPosition(), 797);
    m.MoveDrag(61);
    m.EndDrag();
    // The width is kept in whole characters, 61 / 8 = 7, while the edge stays on the exact pixel
    // where it was dropped. The next column starts there, and the last one still ends at the
    // window's edge.
    EXPECT_EQ(m.Column(kModeTask, 0).width, 7);
    EXPECT_EQ(m.Column(kModeTask, 0).right, 61);
    EXPECT_EQ(m.Column(kModeTask, 1).left, 61);
    EXPECT_EQ(m.Column(kModeTask, 8).right, 800);
}

TEST_P(KernelModelTest, SettingsRoundTripAndValuesOutOfRangeFallBack) {
    KernelViewModel& m = open(sampleKernel());
    m.SetMode(kModeMailbox);
    m.SetMode(kModeTask);
    m.ToggleStatusBar();
    m.SetMode(kModeAlarmHandler);
    MapStore store;
    // The second name is a prefix: it is put directly before each key, which gives
    // "KnWindowViewMode" within the section "KnWindow".
    m.SaveSettings(store, "KnWindow", "KnWindow");
    EXPECT_EQ(store.values["KnWindow/KnWindowViewMode"], "7");
    EXPECT_EQ(store.values["KnWindow/KnWindowViewColum"], "0,0,0,0");
    // The first flag is the Task bar, hidden above by the toggle made in that mode; the other two
    // bars were left shown.
    EXPECT_EQ(store.values["KnWindow/KnWindowViewBarDisp"], "0,1,1");
    EXPECT_EQ(store.values["KnWindow/KnWindowViewAreaSize_TSK"], "5,9,12,5,18,12,10,10,0");
    EXPECT_EQ(store.values["KnWindow/KnWindowViewAreaSize_MPL"], "8,10,10,15,0");
    // Counted after the lookups above. Those would add an absent key as empty, so a missing key
    // shows as a failed comparison rather than here.
    EXPECT_EQ(store.values.size(), 12u);

    struct Case {
        const char* key;
        std::string value;
        int mode;
        int firstWidth;
        int secondWidth;
    };
    // Modes run from 0 to 8 and anything else reads as 0. Widths are taken one by one, up to 1000:
    // "1000,1001" keeps the first and defaults the second. 4294967301 is 2^32 + 5, which must not
    // wrap round to a width of 5. The overlong last value is dropped whole, so even its valid 3 is
    // not used.
    const Case cases[] = {
        {"ViewMode", "5", 5, 5, 9},
        {"ViewMode", "9", 0, 5, 9},
        {"ViewMode", "-1", 0, 5, 9},
        {"ViewMode", "x", 0, 5, 9},
        {"ViewAreaSize_TSK", "7,11", 0, 7, 11},
        {"ViewAreaSize_TSK", "7;11", 0, 7, 9},
        // A width the view never saves reads as the column's default.
        {"ViewAreaSize_TSK", "-4,-2", 0, 5, 9},
        {"ViewAreaSize_TSK", "1000,1001", 0, 1000, 9},
        {"ViewAreaSize_TSK", "2147483647,4294967301", 0, 5, 9},
        {"ViewAreaSize_TSK", "3," + std::string(1100, '1'), 0, 5, 9},
    };
    for (const Case& c : cases) {
        MapStore one;
        one.values[std::string("S/K") + c.key] = c.value;
        // A new model for each case, so that no width or mode carries over from the one before.
        KernelViewModel fresh(target_);
        fresh.LoadSettings(one, "S", "K");
        EXPECT_EQ(fresh.Mode(), c.mode) << c.key << "=" << c.value.substr(0, 20);
        EXPECT_EQ(fresh.Column(kModeTask, 0).width, c.firstWidth) << c.key << "=" << c.value.substr(0, 20);
        EXPECT_EQ(fresh.Column(kModeTask, 1).width, c.secondWidth) << c.key << "=" << c.value.substr(0, 20);
    }
    KernelViewModel back(target_);
    back.LoadSettings(store, "KnWindow", "KnWindow");
    EXPECT_EQ(back.Mode(), kModeAlarmHandler);
    EXPECT_EQ(back.ModeBar(kModeTask).shown, 0);
    EXPECT_EQ(back.ModeBar(kModeAlarmHandler).shown, 1);
}

TEST_P(KernelModelTest, HostileStoredWidthsAndPositionsLayOutAGridOfTheWindowsSize) {
    struct Case {
        const char* key;
        const char* value;
    };
    // The largest int would overflow if multiplied by the character width or added to a left edge,
    // so these values have to be limited before the pixel arithmetic.
    const Case cases[] = {
        {"ViewAreaSize_TSK", "2147483647,2147483647,2147483647,2147483647,2147483647"},
        {"ViewAreaSize_RDQ", "16777215,16777215"},
        {"ViewAreaSize_RDQ", "-1,-1"},
        {"ViewColum", "2147483647,2147483647,2147483647,2147483647"},
        {"ViewColum", "-2147483648,-1,16777215,1024"},
    };
    // The returned model is not needed; the call prepares the target and the document that the
    // models below are built on.
    open(sampleKernel());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        KernelViewModel m(target_);
        m.Initialize(vqbApp().GetDocument(), true);
        MapStore store;
        store.values[std::string("S/K") + c.key] = c.value;
        // Settings are loaded before the pixel widths are computed, so the layout is built from
        // the stored values.
        m.LoadSettings(store, "S", "K");
        m.SetMetrics(8, 10);
        m.CalcColumnPixelWidths();
        m.LayoutColumns();
        m.OnSize(800, 300, true);
        for (int mode = 0; mode < kViewModes; ++mode) {
            m.SetMode(mode);
            int left = 0;
            for (int column = 0; column < m.ColumnCount(mode); ++column) {
                const KernelViewColumn& grid = m.Column(mode, column);
                // Columns follow each other from the left edge, none wider
                // than a thousand characters.
                EXPECT_EQ(grid.left, left) << mode << " " << column;
                EXPECT_GE(grid.pixelWidth, 0) << mode << " " << column;
                EXPECT_LE(grid.pixelWidth, 1000 * 8) << mode << " " << column;
                left = grid.right;
            }
            EXPECT_GE(m.HorizontalPosition(), 0) << mode;
            EXPECT_LE(m.HorizontalPosition(), 2048) << mode;
            // With at most 2048 characters hidden at 8 pixels each, and a left edge that is not
            // negative, the text cannot start further left than -16384.
            EXPECT_GE(m.QueueTextLeft(), -2048 * 8) << mode;
        }
    }
}

}  // namespace
}  // namespace qel::rtos::test
