// Run times and ready-to-run latencies between the marks.
#include "addins/rtos/kntrace/trace_statistics.h"

#include <gtest/gtest.h>

namespace qel::rtos {
namespace {

// 0 task1 -> 63 @10-10, 1 task 2 ready @12, 2 63 -> task1 @10-20,
// 3 task1 -> 63 @20-30, 4 63 -> task2 @30 (open), 5 task2 -> task1 @40.
struct TaskSwitchItems {
    AnalysisItemList list;
    TaskSwitchItems() {
        list.appendSegment({30, {20, 1, 1}, {21, 63, 1}, 10.0, 10.0});
        list.appendState({0, 10.0, 0.0, {20, 2, 1}});
        list.appendSegment({31, {21, 63, 1}, {20, 1, 1}, 10.0, 20.0});
        list.appendSegment({30, {20, 1, 1}, {21, 63, 1}, 20.0, 30.0});
        list.appendSegment({31, {21, 63, 1}, {20, 2, 1}, 30.0, 40.0});
        list.appendSegment({31, {20, 2, 1}, {20, 1, 1}, 40.0, 0.0});
    }
};

TEST(TraceStatistics, RunsAreCutToTheMarksAndLatenciesRunFromTheReadyTime) {
    TaskSwitchItems items;
    TraceMarkers marks;
    marks.PlaceMarker(items.list, kStartMark, 2);
    marks.PlaceMarker(items.list, kEndMark, 5);
    ASSERT_EQ(marks.marker(kStartMark).position, ItemPosition(0));

    const std::vector<RunStatistics> runs = ComputeRunStatistics(items.list, marks);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[2].total, 10.0);
    EXPECT_EQ(runs[0].context, (TraceContext{20, 1, 1}));
    EXPECT_EQ(runs[0].total, 10.0);
    EXPECT_EQ(runs[0].share, 10.0 / 30.0);
    EXPECT_EQ(runs[1].context, (TraceContext{21, 63, 1}));
    EXPECT_EQ(runs[1].count, 1u);
    EXPECT_EQ(runs[1].longestAt, std::vector<std::size_t>{3});

    const std::vector<LatencyStatistics> ready =
        ComputeReadyToRunStatistics(items.list, marks, {{21, 63, 1}, {20, 0, 1}, {20, 1, 1}, {20, 2, 1}});
    ASSERT_EQ(ready.size(), 2u);
    EXPECT_EQ(ready[0].runCount, 1u);
    EXPECT_EQ(ready[0].samples, 1u);
    EXPECT_EQ(ready[0].shortest, 0.0);  // a zero wait is a sample like any other
    EXPECT_EQ(ready[0].shortestAt, std::vector<std::size_t>{2});
    EXPECT_EQ(ready[1].samples, 1u);
    EXPECT_EQ(ready[1].longest, 20.0);

    // Marks at one time count nothing; an open segment runs to the end mark.
    TraceMarkers same;
    same.PlaceMarker(items.list, kStartMark, 3);
    same.PlaceMarker(items.list, kEndMark, 3);
    EXPECT_TRUE(ComputeRunStatistics(items.list, same).empty());
}

}  // namespace
}  // namespace qel::rtos
