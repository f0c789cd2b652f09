// The task trace and task analysis views' models without Qt, over the
// trace double: the running-task writes as each bus width records them,
// the commands and their states, zoom limits, the indicator followed, mark
// drags, tips, the dialog bar, the analysis rows and their clicks, and the
// views' settings.
#include "addins/rtos/tasktrace/rtos_information.h"
#include "addins/rtos/tasktrace/task_analysis_model.h"
#include "addins/rtos/tasktrace/task_trace_view_model.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/system/temporary_files.h"
#include "tests/addins/rtos/kernel_trace_fakes.h"
#include "tests/addins/rtos/task_trace_cycles.h"

#include <gtest/gtest.h>

#include <limits>

namespace qel::rtos::test {
namespace {

constexpr std::uint32_t kPidVariableAddress = 0x4100;

class TaskTraceModelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        vqbApp().SetProfileFile(folder_.path() / "qelvar.ini");
        storeRtosInformation("pid", "2B", "");
        LoadRtosInfo();
        resetFakeTraceCore();
        core_ = fakeTraceCore().functions();
        trace_.setCore(&core_);
        trace_.conditions().SaveTaskTraceSettings();
        ASSERT_EQ(trace_.SetTaskTraceConditions(), 1);
        trace_.errors = {};
        view_.SetMetrics(8, 16);
        view_.OnSize(8 * 17 + 401, 16 * 10);  // a chart of 401 pixels
    }
    void TearDown() override { vqbApp().SetProfileFile({}); }

    // Reads the writes after a stop, each a task switch.
    void read(const std::vector<PidSwitch>& writes, PidWrite kind = PidWrite::EvenWord) {
        fakeTraceCore().cycles = pidWrites(kPidVariableAddress, kind, writes);
        view_.ReadAfterStop(nullptr);
    }
    std::vector<std::uint32_t> switchedTo() {
        std::vector<std::uint32_t> ids;
        for (EventPosition p = 0; p < trace_.data().eventCount(); ++p) ids.push_back(trace_.data().recordAt(p)->to.id);
        return ids;
    }

    system::TemporaryFolder folder_{"qelvar-task-trace-"};
    RtosCoreFunctions core_;
    TaskTrace trace_;
    TaskTraceViewModel view_{trace_};
};

TEST_F(TaskTraceModelsTest, EachBusWidthYieldsTheWrittenIdentifiers) {
    struct Case {
        const char* what;
        PidWrite kind;
        std::vector<PidSwitch> writes;
        std::vector<std::uint32_t> switches;
    };
    const Case cases[] = {
        {"bytes", PidWrite::Byte, {{1, 10}, {2, 20}, {0x1FF, 30}}, {1, 2, 0xFF}},
        {"words at an even address", PidWrite::EvenWord, {{0x102, 10}, {7, 20}}, {0x102, 7}},
        {"a word on the odd lane", PidWrite::OddLane, {{3, 10}, {4, 20}}, {3, 4}},
        {"repeats make no record", PidWrite::EvenWord, {{5, 10}, {5, 20}, {5, 30}, {6, 40}}, {5, 6}},
        {"A-B-A", PidWrite::EvenWord, {{1, 10}, {2, 20}, {1, 30}}, {1, 2, 1}},
        {"a first write of 0", PidWrite::EvenWord, {{0, 10}, {0, 20}}, {0}},
    };
    for (const Case& c : cases) {
        read(c.writes, c.kind);
        ASSERT_TRUE(view_.Ready()) << c.what;
        EXPECT_EQ(switchedTo(), c.switches) << c.what;
    }
    // A 4-byte variable cannot be traced: the conditions are refused and a
    // stop reads nothing.
    storeRtosInformation("pid", "4B", "");
    LoadRtosInfo();
    EXPECT_EQ(trace_.SetTaskTraceConditions(), 0);
    read({{1, 10}, {2, 20}});
    EXPECT_FALSE(view_.Ready());
    EXPECT_EQ(view_.RowCount(), 1u);  // only the unknown context
}

TEST_F(TaskTraceModelsTest, CommandStatesFollowTheDataTheMarksAndTheRunState) {
    using namespace os_trace_command;
    struct Case {
        std::uint32_t id;
        bool ready;
        bool running;
        bool enabled;
    };
    const Case cases[] = {
        {kMarkS, false, false, false},       {kMarkS, true, false, true},         {kReduce, true, false, false},
        {kExpand, true, false, true},        {kAdjust, true, false, true},        {kTraceStop, false, true, true},
        {kTraceStop, true, true, false},     {kTraceRestart, true, true, true},   {kTraceRestart, true, false, false},
        {kTraceRestart, false, true, false}, {kValue, false, false, true},        {kRtos, false, true, true},
    };
    for (const Case& c : cases) {
        if (c.ready) read({{1, 100}, {2, 200}, {3, 300}});
        else view_.Reset(nullptr);
        EXPECT_EQ(view_.CommandState(c.id, c.running).enabled, c.enabled) << c.id << " " << c.ready << c.running;
    }
    // Restart stops, clears and restarts the recording, in that order.
    fakeTraceCore().calls.clear();
    read({{1, 100}, {2, 200}});
    EXPECT_TRUE(view_.Command(nullptr, kTraceRestart, true));
    EXPECT_EQ(fakeTraceCore().calls, (std::vector<std::string>{"Rtt_Stop", "Rtt_Clear", "Rtt_Restart"}));
    // The area keeps the mode the trace was read with.
    EXPECT_TRUE(view_.Command(nullptr, kAfter, false));
    EXPECT_TRUE(view_.CommandState(kAfter, false).checked);
    EXPECT_FALSE(view_.CommandState(kBreak, false).checked);
    EXPECT_EQ(view_.DialogBarTexts()[6], "Break");
}

TEST_F(TaskTraceModelsTest, ZoomStaysBetweenTheWholeTraceAndTheLargestScale) {
    using namespace os_trace_command;
    read({{1, 0}, {2, 100}, {3, 200}, {1, 1000}});
    EXPECT_EQ(view_.Chart().scale(), 1.0);
    TraceValues values = view_.DialogValues();
    values.expand = 1.2;
    view_.TakeDialogValues(values);
    ASSERT_TRUE(view_.Command(nullptr, kExpand, false));
    EXPECT_DOUBLE_EQ(view_.Chart().scale(), 1.2);
    ASSERT_TRUE(view_.Command(nullptr, kReduce, false));  // 1.2 / 1.5 is held at 1.0
    EXPECT_EQ(view_.Chart().scale(), 1.0);
    EXPECT_FALSE(view_.CommandState(kReduce, false).enabled);
    // Adjust shows the marked stretch whole.
    trace_.data().SetMark(nullptr, kMarkStart, 1);
    trace_.data().SetMark(nullptr, kMarkEnd, 2);
    ASSERT_TRUE(view_.Command(nullptr, kAdjust, false));
    EXPECT_EQ(view_.Chart().displayStart(), 100);
    EXPECT_EQ(view_.Chart().displayEnd(), 200);
    EXPECT_EQ(view_.Chart().scale(), 10);
    values.expand = 1e300;
    view_.TakeDialogValues(values);
    for (int i = 0; i < 3; ++i) view_.Command(nullptr, kExpand, false);
    EXPECT_EQ(view_.Chart().scale(), std::numeric_limits<double>::max());
    // Both marks on the one event left in the display: nothing to adjust.
    view_.Command(nullptr, kMarkS, false);
    view_.Command(nullptr, kMarkE, false);
    EXPECT_FALSE(view_.CommandState(kAdjust, false).enabled);
}

TEST_F(TaskTraceModelsTest, TheValueDialogKeepsTheGridForATimeOfZero) {
    read({{1, 0}, {2, 500}, {1, 1000}});
    const double grid = view_.Chart().gridTime();
    EXPECT_EQ(grid, 200);
    TraceValues zero = view_.DialogValues();
    zero.hours = zero.minutes = zero.seconds = zero.milliseconds = zero.microseconds = 0;
    zero.reduce = 3.0;
    view_.TakeDialogValues(zero);
    EXPECT_EQ(view_.Chart().gridTime(), grid);
    EXPECT_EQ(view_.Chart().reduceRate(), 3.0);
    // The grid time goes through the dialog's fields and back.
    TraceValues some = view_.DialogValues();
    some.microseconds += 1;
    view_.TakeDialogValues(some);
    EXPECT_GT(view_.Chart().gridTime(), grid);
}

TEST_F(TaskTraceModelsTest, TheIndicatorOutsideTheDisplayIsCentred) {
    using namespace os_trace_command;
    std::vector<PidSwitch> writes;
    for (std::uint32_t i = 0; i < 100; ++i) writes.push_back({1 + i % 3, 10.0 * i});
    read(writes);
    TraceValues values = view_.DialogValues();
    values.expand = 10;
    view_.TakeDialogValues(values);
    view_.Command(nullptr, kExpand, false);  // the display: 0 to 99
    ASSERT_EQ(view_.Chart().displayEnd(), 99);
    trace_.data().SetMark(nullptr, kMarkIndicator, 5);  // at 50, inside
    view_.FollowIndicator(nullptr);
    EXPECT_EQ(view_.Chart().displayStart(), 0);
    trace_.data().SetMark(nullptr, kMarkIndicator, 60);  // at 600
    view_.FollowIndicator(nullptr);
    EXPECT_DOUBLE_EQ(view_.Chart().displayStart(), 600 - 49.5);
    EXPECT_TRUE(view_.Chart().inDisplay(600));
}

TEST_F(TaskTraceModelsTest, ADraggedMarkRestsOnTheEdgeOfEqualTimes) {
    // Three switches at 500: the start mark takes the first, the end mark the last.
    read({{1, 0}, {2, 500}, {3, 500}, {4, 500}, {1, 1000}});
    trace_.data().SetMark(nullptr, kMarkIndicator, 1);
    const TimeChart& chart = view_.Chart();
    TaskTraceData& data = trace_.data();
    struct Case {
        int mark;
        EventPosition rest;
    };
    for (const Case& c : {Case{kMarkStart, 1}, Case{kMarkEnd, 3}}) {
        const int from = chart.timeToX(data.GetMarkTime(c.mark));
        ASSERT_TRUE(view_.PressMark(from, 20)) << c.mark;
        EXPECT_EQ(view_.DraggedMark(), c.mark);
        EXPECT_TRUE(view_.MoveMark(chart.timeToX(500)));
        view_.ReleaseMark(nullptr);
        EXPECT_EQ(data.GetMarkPosition(c.mark), c.rest) << c.mark;
        EXPECT_EQ(data.GetMarkTime(c.mark), 500);
    }
    EXPECT_FALSE(view_.PressMark(chart.timeToX(250), 20));  // nothing there
    EXPECT_FALSE(view_.PressMark(chart.timeToX(500), 2));   // the header row
}

TEST_F(TaskTraceModelsTest, TipsAndRowsNameTheTasks) {
    read({{1, 100}, {2, 300}});
    TaskTraceData& data = trace_.data();
    const auto closed = view_.TipLines(*data.recordAt(0));
    EXPECT_EQ(closed[0], "ID=D'  1 (--------)");
    EXPECT_NE(closed[2], "end:???");
    const auto open = view_.TipLines(*data.recordAt(1));
    EXPECT_EQ(open[2], "end:???");
    EXPECT_EQ(open[3], "(end-begin):???");
    TaskSwitchRecord unknown{{}, {}, 5, 6};
    EXPECT_EQ(view_.TipLines(unknown)[0], "ID=D'??? (Unknown)");
    EXPECT_EQ(view_.RowTexts(2), (std::array<std::string, 2>{"???", "Unknown"}));
    EXPECT_EQ(view_.RowTexts(9), (std::array<std::string, 2>{}));

    // The View setting: the ID and chart widths; the name column stays 12.
    view_.LoadView("9");
    EXPECT_EQ(view_.SaveView(), "9,0");
    view_.LoadView("4,30");
    EXPECT_EQ(view_.SaveView(), "4,30");
    EXPECT_EQ(view_.Columns()[kTraceNameColumn].width, 12);
    EXPECT_EQ(view_.Columns()[kTraceChartColumn].left, 16 * 8);
}

TEST_F(TaskTraceModelsTest, AnalysisRowsAndLongestRunClicks) {
    // Task 1 runs 100 three times, task 2 between them.
    read({{1, 0}, {2, 100}, {1, 150}, {2, 250}, {1, 300}, {2, 400}, {3, 500}});
    TaskAnalysisModel analysis(trace_);
    analysis.SetMetrics(8, 16);
    analysis.OnSize(1200, 16 * 8);
    TaskTraceData& data = trace_.data();
    ASSERT_EQ(data.GetMarkTime(kMarkStart), 0);
    ASSERT_EQ(data.GetMarkTime(kMarkEnd), 500);
    const TaskAnalysisModel::Row one = analysis.RowAt(0);
    EXPECT_EQ(one.cells[0], "  1");
    EXPECT_EQ(one.cells[2], "     3");
    EXPECT_EQ(one.cells[7], "  60.00");
    EXPECT_DOUBLE_EQ(one.ratio, 0.6);
    const TaskColumn& max = analysis.Columns()[kMaxRunColumn];
    std::vector<double> at;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(analysis.Press(nullptr, max.left + 1, 16 + 4));
        at.push_back(data.GetMarkTime(kMarkIndicator));
    }
    EXPECT_EQ(at, (std::vector<double>{0, 150, 300, 0}));
    // Task 3 started at the end mark: it has no statistics, and no click moves anything.
    EXPECT_EQ(analysis.RowAt(2).cells[2], "     0");
    EXPECT_FALSE(analysis.Press(nullptr, max.left + 1, 3 * 16 + 4));
    EXPECT_EQ(analysis.RowAt(3).cells[1], "Unknown");

    // Start and end mark at one time: every row counts nothing.
    data.SetMark(nullptr, kMarkEnd, 0);
    for (int r = 0; r < analysis.RowCount(); ++r) {
        const TaskAnalysisModel::Row row = analysis.RowAt(r);
        EXPECT_EQ(row.cells[2], "     0");
        EXPECT_EQ(row.cells[7], "   0.00");
        EXPECT_EQ(row.ratio, 0.0);
    }

    // A border dragged onto its column's left edge stops 3 pixels right of it.
    const TaskColumn& id = analysis.Columns()[0];
    ASSERT_TRUE(analysis.Press(nullptr, id.right, 4));
    analysis.MoveDrag(id.left);
    EXPECT_EQ(analysis.DragX(), id.left + 3);
    analysis.EndDrag();
    EXPECT_EQ(analysis.Columns()[0].width, 0);

    // The View setting: fewer numbers set the leading ones; another mode
    // until the Run Time command.
    analysis.LoadView("1,7");
    EXPECT_EQ(analysis.SaveView(), "1,7,8,18,10,0");
    EXPECT_FALSE(analysis.Press(nullptr, max.left + 1, 16 + 4));
    analysis.RunTime();
    EXPECT_EQ(analysis.Mode(), 0);
}

}  // namespace
}  // namespace qel::rtos::test
