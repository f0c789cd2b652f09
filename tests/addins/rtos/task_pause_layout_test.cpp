// The task list's geometry and the window's command rules, without a
// window: column layout, saved widths, border drags, the row a click
// selects, scrolling limits, and which command is enabled when.
#include "addins/rtos/taskpause/task_pause_commands.h"
#include "addins/rtos/taskpause/task_pause_layout.h"
#include "host/srcwin/source_view_commands.h"

#include <gtest/gtest.h>

namespace qel::rtos::test {
namespace {

namespace cmd = qel::srcwin::cmd;

TEST(TaskPauseListLayout, ColumnsFillTheClientAndClicksHitRows) {
    TaskPauseListLayout layout;
    layout.SetMetrics(8, 16);
    layout.CalcPixelWidths();
    // With the default widths of 5 and 12 characters at 8 pixels each, the first column ends at 40
    // and the second at 40 + 96 = 136; the last takes what is left up to 400. The height of 101
    // holds a 16-pixel header, five whole rows and 5 spare pixels, and the part row does not count
    // as visible.
    layout.OnSize(400, 16 * 6 + 5);
    EXPECT_EQ(layout.Column(0).right, 40);
    EXPECT_EQ(layout.Column(1).left, 40);
    EXPECT_EQ(layout.Column(2).left, 136);
    EXPECT_EQ(layout.Column(2).right, 400);
    EXPECT_EQ(layout.Column(2).chars, (400 - 136) / 8);
    EXPECT_EQ(layout.VisibleRows(), 5);

    struct Hit {
        int x, y, top, last, row;
    };
    // The row is y / 16, less one for the header, plus the top row: y = 40 with top 2 gives 2 - 1
    // + 2 = 3. The name column's right edge at 136 still hits, while 137 lies in the pause column,
    // which selects nothing. y = 90 falls on row 4, beyond the last row 2.
    for (const Hit& h : {Hit{10, 5, 0, 9, -1}, Hit{10, 16, 0, 9, 0}, Hit{10, 40, 2, 9, 3}, Hit{136, 40, 0, 9, 1},
                         Hit{137, 40, 0, 9, -1}, Hit{10, 90, 0, 2, -1}})
        EXPECT_EQ(layout.RowAt(h.x, h.y, h.top, h.last), h.row) << h.x << "," << h.y;

    // Borders: strictly within 2 pixels of a right edge, in the header row.
    EXPECT_EQ(layout.BorderAt(41, 4), 0);
    EXPECT_EQ(layout.BorderAt(42, 4), -1);
    EXPECT_EQ(layout.BorderAt(41, 20), -1);
    // A dragged border stays 3 pixels inside its neighbours: 40 + 3 = 43 on the left, 400 - 3 =
    // 397 on the right.
    EXPECT_EQ(layout.ClampDrag(1, 10), 43);
    EXPECT_EQ(layout.ClampDrag(1, 999), 397);
    // Letting go at 120 leaves (120 - 40) / 8 = 10 characters for column 1, and the last column
    // grows to 280 pixels, saved as 35.
    layout.EndDrag(1, 120);
    EXPECT_EQ(layout.Column(1).chars, 10);
    EXPECT_EQ(layout.Column(2).left, 120);
    EXPECT_EQ(layout.AreaText(), "5,10," + std::to_string((400 - 120) / 8));
}

TEST(TaskPauseListLayout, SavedWidthsAreTakenWholeOrNotAtAll) {
    struct Case {
        const char* text;
        int id, name;
    };
    // One bad field rejects the whole text and leaves the defaults 5 and 12: a missing third
    // number, other separators, a negative or a far too large width. Blanks around the numbers are
    // accepted.
    for (const Case& c : {Case{"8,20,0", 8, 20}, Case{"", 5, 12}, Case{"8,20", 5, 12}, Case{"8;20;0", 5, 12},
                          Case{"8,-1,0", 5, 12}, Case{"8,99999,0", 5, 12}, Case{" 7 , 9 , 3", 7, 9}}) {
        TaskPauseListLayout layout;
        layout.ApplyAreaText(c.text);
        EXPECT_EQ(layout.Column(0).chars, c.id) << c.text;
        EXPECT_EQ(layout.Column(1).chars, c.name) << c.text;
    }
}

TEST(TaskPauseListLayout, ScrollingStaysWithinTheList) {
    TaskPauseListLayout layout;
    layout.SetMetrics(8, 10);
    layout.OnSize(200, 10 * 5);  // four rows below the header
    struct Case {
        int code, rows, top, position, applied;
    };
    // A negative delta moves further down the list. Four of ten rows fit, so the top row can reach
    // 6 at most: a page down from row 4 is cut from -4 to -2. A list that fits whole does not
    // scroll.
    for (const Case& c : {Case{kPauseLineUp, 10, 0, 0, 0}, Case{kPauseLineDown, 10, 0, 0, -1},
                          Case{kPagePauseDown, 10, 0, 0, -4}, Case{kPagePauseDown, 10, 4, 0, -2},
                          Case{kPauseBottom, 10, 0, 0, -6}, Case{kPauseTop, 10, 6, 0, 6},
                          Case{kPauseThumbPosition, 10, 1, 5, -4}, Case{kPauseLineDown, 3, 0, 0, 0},
                          Case{kPauseLineDown, 0, 0, 0, 0}}) {
        // An empty list passes 0 as its last row, not -1.
        const int last = c.rows > 0 ? c.rows - 1 : 0;
        const int delta = layout.RequestedDelta(c.code, c.rows, c.top, 0, c.position);
        EXPECT_EQ(layout.LimitDelta(delta, c.top, 0, last), c.applied) << c.code << " from " << c.top;
    }
    EXPECT_EQ(layout.ScrollBar(true, 10, 3, 0).max, 6);
    EXPECT_EQ(layout.ScrollBar(true, 10, 3, 0).position, 3);
    EXPECT_EQ(layout.ScrollBar(true, 3, 0, 0).max, 0);
    EXPECT_EQ(layout.ScrollBar(false, 10, 3, 0).max, 0);
    EXPECT_EQ(layout.ScrollBar(true, 0, 0, 0).max, 0);
}

TEST(TaskPauseCommands, StatesFollowTheRunStateSelectionAndPause) {
    struct Case {
        std::uint32_t id;
        PauseCommandInputs in;
        bool enabled;
    };
    // The inputs are, in order, target running, selected task (-1 for none), task paused and come
    // address chosen. Go and Pause need opposite pause states; Come accepts either but needs an
    // address.
    const Case cases[] = {
        {tp_command::kGo, {true, 2, true, false}, true},     {tp_command::kGo, {true, 2, false, false}, false},
        {tp_command::kGo, {true, -1, true, false}, false},   {tp_command::kGo, {false, 2, true, true}, false},
        {tp_command::kPause, {true, 2, false, false}, true}, {tp_command::kPause, {true, 2, true, false}, false},
        {tp_command::kPause, {false, 2, false, true}, false}, {tp_command::kCome, {true, 2, true, true}, true},
        {tp_command::kCome, {true, 2, false, false}, false}, {tp_command::kCome, {true, -1, false, true}, false},
        {tp_command::kCome, {false, 2, false, true}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(listCommandEnabled(c.id, c.in), c.enabled) << c.id;

    EXPECT_EQ(routeOf(cmd::kFont), PauseRoute::Frame);
    EXPECT_EQ(routeOf(tp_command::kCome), PauseRoute::List);
    EXPECT_EQ(routeOf(cmd::kOpenEditor), PauseRoute::Source);
    EXPECT_EQ(routeOf(cmd::kLineAssemble), PauseRoute::None);
    for (std::uint32_t id : {cmd::kCome, cmd::kBreak, cmd::kLineAssemble, cmd::kCoverageOnOff, cmd::kCoverageBase,
                             cmd::kCoverageClear, cmd::kCoverageRefresh, cmd::kEditOn, cmd::kEditSave, cmd::kEditSaveAs,
                             cmd::kEditSaveAll, cmd::kSaveMix})
        EXPECT_TRUE(swallowedBySourcePane(id)) << id;
    EXPECT_FALSE(swallowedBySourcePane(cmd::kViewPC));

    // The come row swaps the text colours; the paused line takes the
    // task-pause colours.
    TaskPauseColors::shared().Reset();
    const srcwin::ColorPair text{0x000000, 0xFFFFFF};
    // The first mark is the come address, the second the paused one; 0x300 matches neither and
    // keeps the text colours.
    const PauseMarks marks{0x100, 0x200};
    EXPECT_EQ(instructionColors(0x100, marks, text), (srcwin::ColorPair{0xFFFFFF, 0x000000}));
    EXPECT_EQ(instructionColors(0x200, marks, text), (srcwin::ColorPair{0x000004, 0xFF00FF}));
    EXPECT_EQ(instructionColors(0x300, marks, text), text);
}

}  // namespace
}  // namespace qel::rtos::test
