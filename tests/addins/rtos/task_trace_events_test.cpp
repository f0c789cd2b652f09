// The task trace's decoding, records, marks and statistics from written
// identifiers, without a target.
#include "addins/rtos/tasktrace/task_trace_events.h"
#include "tests/addins/rtos/task_trace_hints.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qel::rtos {
namespace {

TEST(TaskTraceDecode, TheIdentifierByStatusBitsAndLane) {
    struct Case {
        const char* what;
        TaskTraceCycle cycle;
        std::uint32_t id;
    };
    const Case cases[] = {
        {"byte status", {0x4000, 0x1234, 0x0400, 0}, 0x34},
        {"word at an even address", {0x4000, 0x1234, 0x0000, 0}, 0x1234},
        {"byte lane, even", {0x4000, 0x1234, 0x8000, 0}, 0x34},
        {"word on an odd lane", {0x4001, 0x1234, 0x0000, 0}, 0x12},
        {"odd with bit 15", {0x4001, 0xAB12, 0x8000, 0}, 0xAB},
        {"bit 10 wins on an odd address", {0x4001, 0x1234, 0x0400, 0}, 0x34},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeTaskId(c.cycle, 2), c.id) << c.what;
}

// Writes of identifiers at the given times (bytes at an even address).
TaskTraceData traceOf(const std::vector<std::pair<std::uint32_t, double>>& writes, std::vector<int>* resolved = nullptr) {
    TaskTraceData data;
    if (resolved) data.setResolveEntry([resolved](int id) { resolved->push_back(id); });
    data.ResetTaskTrace(nullptr);
    std::int32_t n = 0;
    for (const auto& [id, time] : writes) data.ProcessCycle(n++, {0x4000, id, 0x0400, time}, 1);
    return data;
}

std::string records(const TaskTraceData& data) {
    std::string text;
    for (EventPosition p = data.head(); p != kNoPosition; p = data.next(p)) {
        const TaskSwitchRecord* r = data.recordAt(p);
        text += (r->from.kind == kUnknownContextKind ? std::string("?") : std::to_string(r->from.id)) + ">" +
                std::to_string(r->to.id) + "@" + std::to_string(int(r->start)) + "-" + std::to_string(int(r->end)) + " ";
    }
    return text;
}

TEST(TaskTraceRecords, EveryChangeOfTheWrittenIdentifierIsOneRecord) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::uint32_t, double>> writes;
        std::string records;
    };
    const Case cases[] = {
        {"first write of 0 still switches", {{0, 5}}, "?>0@5-0 "},
        {"repeats make one record", {{2, 1}, {2, 3}, {2, 4}}, "?>2@1-0 "},
        {"A-B-A", {{1, 1}, {2, 3}, {1, 6}}, "?>1@1-3 1>2@3-6 2>1@6-0 "},
    };
    for (const Case& c : cases) EXPECT_EQ(records(traceOf(c.writes)), c.records) << c.what;

    std::vector<int> resolved;
    TaskTraceData data = traceOf({{3, 1}, {1, 2}, {3, 3}, {200, 4}}, &resolved);
    EXPECT_EQ(resolved, (std::vector<int>{3, 1, 3, 200}));
    // Tasks by identifier, the unknown context last.
    std::vector<TaskContext> contexts;
    for (int i = 0; i < data.GetContextCount(); ++i) contexts.push_back(data.GetContextAt(i));
    EXPECT_EQ(contexts, (std::vector<TaskContext>{{20, 1}, {20, 3}, {20, 200}, {21, 0}}));
    EXPECT_EQ(data.IndexOfContext({20, 9}), 4);
    EXPECT_EQ(data.GetCurrentContext(), (TaskContext{20, 200}));
}

TEST(TaskTraceMarks, MarksSnapToEqualTimesAndSwap) {
    // Positions 0..4 at times 0, 10, 10, 10, 20.
    TaskTraceData data = traceOf({{1, 0}, {2, 10}, {3, 10}, {4, 10}, {5, 20}});
    test::HintCounter hints;
    data.setNotify(hints.notify());
    int& updates = hints.count;
    data.SetMark(nullptr, kMarkStart, 2);
    EXPECT_EQ(data.GetMarkPosition(kMarkStart), 1u);
    data.SetMark(nullptr, kMarkEnd, 2);
    EXPECT_EQ(data.GetMarkPosition(kMarkEnd), 3u);
    data.SetMark(nullptr, kMarkIndicator, 1);
    EXPECT_EQ(data.GetMarkPosition(kMarkIndicator), 3u);
    EXPECT_EQ(updates, 3);
    EXPECT_TRUE(data.statistics().empty());  // S and E at one time

    // A trace starting at time 0: S at 0 is a placed mark, and S after E swaps.
    data.SetMark(nullptr, kMarkStart, 4);  // after E: S 10, E 20
    data.SetMark(nullptr, kMarkEnd, 0);    // before S: S 0, E 10
    EXPECT_EQ(data.GetMarkTime(kMarkStart), 0);
    EXPECT_EQ(data.GetMarkPosition(kMarkStart), 0u);
    EXPECT_EQ(data.GetMarkTime(kMarkEnd), 10);
    EXPECT_EQ(data.GetMarkPosition(kMarkEnd), 3u);
    ASSERT_NE(data.FindStats(20, 1), nullptr);
    EXPECT_EQ(data.FindStats(20, 1)->total, 10);

    // While dragging nothing is recomputed or redrawn; the end of a drag does both.
    updates = 0;
    data.BeginMarkDrag(kMarkEnd);
    data.SetMark(nullptr, kMarkEnd, 4);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(data.FindStats(20, 4), nullptr);
    data.EndMarkDrag(nullptr, kMarkEnd);
    EXPECT_EQ(updates, 1);
    ASSERT_NE(data.FindStats(20, 4), nullptr);
    EXPECT_EQ(data.FindStats(20, 4)->total, 10);
}

TEST(TaskTraceStatistics, PeriodsBetweenTheMarks) {
    // 1 runs 0-10, 2 10-13, 1 13-23, 2 23-26, 3 26-40, 1 from 40 on.
    TaskTraceData data = traceOf({{1, 0}, {2, 10}, {1, 13}, {2, 23}, {3, 26}, {1, 40}});
    data.SetMark(nullptr, kMarkStart, 0);
    data.SetMark(nullptr, kMarkEnd, 5);
    const TaskRunStats* one = data.FindStats(20, 1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->count, 2u);
    EXPECT_EQ(one->max, 10);
    EXPECT_EQ(one->maxEvents, (std::vector<EventPosition>{0, 2}));
    EXPECT_EQ(one->min, 10);
    EXPECT_EQ(one->total, 20);
    EXPECT_DOUBLE_EQ(one->ratio, 0.5);
    const TaskRunStats* two = data.FindStats(20, 2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->count, 2u);
    EXPECT_EQ(two->average, 3);
    EXPECT_EQ(data.FindStats(20, 3)->total, 14);

    // The indicator on either equal maximum highlights it.
    data.SetMark(nullptr, kMarkIndicator, 2);
    EXPECT_EQ(data.IsIndicatorOnMax(*one), 1);
    EXPECT_EQ(data.IsIndicatorOnMin(*one), 1);
    data.SetMark(nullptr, kMarkIndicator, 1);
    EXPECT_EQ(data.IsIndicatorOnMax(*one), 0);

    // A task running from before S to after E: one period of E - S, ratio 1.
    data.SetMark(nullptr, kMarkStart, 2);   // 13
    data.SetMark(nullptr, kMarkEnd, 3);     // 23
    ASSERT_EQ(data.statistics().size(), 1u);
    EXPECT_EQ(data.statistics()[0].context, (TaskContext{20, 1}));
    EXPECT_EQ(data.statistics()[0].total, 10);
    EXPECT_DOUBLE_EQ(data.statistics()[0].ratio, 1);

    // The last record is open: it runs up to E. The task running before S counts from S.
    TaskTraceData open = traceOf({{1, 0}, {2, 10}, {3, 30}});
    open.SetMark(nullptr, kMarkStart, 1);
    open.SetMark(nullptr, kMarkEnd, 2);
    EXPECT_EQ(open.FindStats(20, 2)->total, 20);
    EXPECT_EQ(open.FindStats(20, 1), nullptr);

    // Switches at time 0 close the records before them: only the last runs on.
    TaskTraceData zero = traceOf({{1, 0}, {2, 0}, {3, 0}, {1, 8}});
    zero.SetMark(nullptr, kMarkStart, 0);
    zero.SetMark(nullptr, kMarkEnd, 3);
    EXPECT_EQ(zero.FindStats(20, 1), nullptr);
    EXPECT_EQ(zero.FindStats(20, 2), nullptr);
    ASSERT_NE(zero.FindStats(20, 3), nullptr);
    EXPECT_EQ(zero.FindStats(20, 3)->total, 8);

    data.ResetTaskTrace(nullptr);
    EXPECT_TRUE(data.statistics().empty());
    EXPECT_EQ(data.GetContextCount(), 1);
    EXPECT_EQ(data.GetMarkPosition(kMarkStart), kNoPosition);
}

}  // namespace
}  // namespace qel::rtos
