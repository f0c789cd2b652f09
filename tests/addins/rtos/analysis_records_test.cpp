// The analysis records: context equality, the item list's positions and
// owned records, item times, and whether the indicator rests on a longest
// or shortest occurrence.
#include "addins/rtos/kntrace/analysis_records.h"

#include <gtest/gtest.h>

namespace qel::rtos::test {
namespace {

// The third value is the visible flag. Contexts that differ in it alone are equal, so a lookup by
// context finds its record whatever the flag says.
TEST(AnalysisRecords, ContextsCompareByKindAndIdOnly) {
    EXPECT_EQ((TraceContext{20, 3, 1}), (TraceContext{20, 3, 7}));
    EXPECT_NE((TraceContext{20, 3, 1}), (TraceContext{21, 3, 1}));
    EXPECT_NE((TraceContext{20, 3, 1}), (TraceContext{20, 4, 1}));
    const TraceContext fresh = DefaultContext();
    EXPECT_EQ(fresh.kind, 0u);
    EXPECT_EQ(fresh.id, 0u);
    EXPECT_EQ(fresh.visible, 1u);
}

TEST(AnalysisRecords, ItemTimesAndWalkingTheList) {
    AnalysisItemList items;
    EXPECT_EQ(items.HeadPosition(), std::nullopt);
    // A missing position and one past the end both give an item of kind 0 with time 0, so callers
    // need no range check.
    EXPECT_EQ(items.ItemAt(std::nullopt).kind, 0u);
    EXPECT_EQ(ItemTime(items.ItemAt(0)), 0.0);

    // This reference is used again after more appends, and the call record stores its address as
    // the owning segment; both rely on records that do not move.
    const ContextSegment& entered = items.appendSegment({30, {20, 1, 1}, {21, 63, 1}, 100.0, 0.0});
    items.appendState({0, 150.0, 0.0, {20, 2, 1}});
    SystemCallRecord call;
    call.sequence = 1;
    call.wordCount = 1;
    call.words[0] = 0x022;
    call.owningSegment = &entered;
    items.appendCall(call);
    // Records keep their addresses while the list grows.
    for (int i = 0; i < 100; ++i) items.appendSegment({31, {}, {}, 200.0 + i, 0.0});
    // One segment, one state, one call and the 100 segments of the loop.
    ASSERT_EQ(items.size(), 103u);
    EXPECT_EQ(items.ItemAt(2).call->owningSegment, items.ItemAt(0).segment);

    struct Case {
        std::size_t position;
        std::uint32_t kind;
        double time;
    };
    // A call's time is its issuing segment's, not a field of its own.
    for (const Case& c : {Case{0, kContextSegmentItem, 100.0}, Case{1, kTaskStateItem, 150.0},
                          Case{2, kSystemCallItem, 100.0}, Case{102, kContextSegmentItem, 299.0}}) {
        // Position 102 is the loop's last segment, at 200 + 99 = 299, and the call at position 2
        // takes its 100 from the segment at position 0.
        const AnalysisItem item = items.ItemAt(c.position);
        EXPECT_EQ(item.kind, c.kind) << c.position;
        EXPECT_EQ(ItemTime(item), c.time) << c.position;
    }
    // The vector is the id in the owning segment's second context, {21, 63}, and r0 is the call's
    // first word.
    const TracedCall traced = items.ItemAt(2).call->tracedCall();
    EXPECT_EQ(traced.vector, 63u);
    EXPECT_EQ(traced.r0, 0x022u);

    // NextItem and PreviousItem return the item at the position and then move the position, so the
    // item at either end is still delivered before the position becomes empty.
    ItemPosition p = items.TailPosition();
    EXPECT_EQ(items.NextItem(p).kind, kContextSegmentItem);
    EXPECT_EQ(p, std::nullopt);
    p = items.HeadPosition();
    EXPECT_EQ(items.PreviousItem(p).kind, kContextSegmentItem);
    EXPECT_EQ(p, std::nullopt);
    p = items.HeadPosition();
    items.NextItem(p);
    EXPECT_EQ(p, ItemPosition(1));
    EXPECT_EQ(items.ItemAt(103).kind, 0u);
    items.clear();
    EXPECT_TRUE(items.empty());
}

// Item 0 lies at 99 and item 1 at 100, with the indicator at 100 throughout, so the answers depend
// on which items the occurrence lists name.
TEST(AnalysisRecords, TheIndicatorRestsOnAnOccurrenceOnlyAtItsExactTime) {
    AnalysisItemList items;
    items.appendSegment({30, {}, {20, 1, 1}, 99.0, 0.0});
    items.appendSegment({30, {}, {20, 1, 1}, 100.0, 0.0});
    RunStatistics stats = NewRunStatistics({20, 1, 1});
    EXPECT_EQ(IsIndicatorOnLongest(stats, items, 100.0), 0);  // no occurrence
    stats.longestAt = {0};
    // One match in the list is enough: item 1 counts although item 0 does not.
    stats.shortestAt = {0, 1};
    EXPECT_EQ(IsIndicatorOnLongest(stats, items, 100.0), 0);  // one cycle before
    EXPECT_EQ(IsIndicatorOnShortest(stats, items, 100.0), 1);
    LatencyStatistics latency;
    // The same rule holds for latency records; no shortest occurrence is entered here, hence the 0
    // below.
    latency.longestAt = {1};
    EXPECT_EQ(IsIndicatorOnLongest(latency, items, 100.0), 1);
    EXPECT_EQ(IsIndicatorOnShortest(latency, items, 100.0), 0);
    // Equal although the flags are written as 1 and 0, since comparison leaves them out.
    EXPECT_EQ(StatisticsContext(stats), (TraceContext{20, 1, 0}));
}

}  // namespace
}  // namespace qel::rtos::test
