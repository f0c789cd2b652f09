// The records of a kernel trace analysis: the contexts that ran, the list of
// analysis items (context switches, task state changes, service calls) in
// trace order with the records it owns, and the per-context statistics the
// analysis view shows. Positions in the item list are indexes; none is
// std::nullopt.
#pragma once

#include "addins/rtos/kntrace/service_call_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace qel::rtos {

inline constexpr std::uint32_t kTaskContext = 20;
inline constexpr std::uint32_t kInterruptContext = 21;
inline constexpr std::uint32_t kUnknownContext = 22;

// A context: kind, id (task id, or vector: 0-63 of the table, 100-108 the
// fixed vectors) and whether the display shows it.
struct TraceContext {
    std::uint32_t kind = 0;
    std::uint32_t id = 0;
    std::uint32_t visible = 1;
    // Kind and id decide; the visible flag is the display's.
    friend bool operator==(const TraceContext& a, const TraceContext& b) { return a.kind == b.kind && a.id == b.id; }
};

inline constexpr TraceContext DefaultContext() { return {}; }

inline constexpr std::uint32_t kContextSegmentItem = 10;
inline constexpr std::uint32_t kTaskStateItem = 11;
inline constexpr std::uint32_t kSystemCallItem = 12;

// A switch from one context to another at `begin`; `end` is 0 until the
// next segment follows.
struct ContextSegment {
    std::uint32_t switchType = 0;
    TraceContext from;
    TraceContext to;
    double begin = 0.0;
    double end = 0.0;
};

// One status change of a task.
struct TaskStateRecord {
    std::uint32_t status = 0;
    double begin = 0.0;
    double end = 0.0;
    TraceContext task;
};

// One traced service call: the words the kernel wrote, in order: 0 the
// function code (R0 at the call), 1-4 the input slots (R1, R2, R3, A0), 5
// the error code (R0 at the return), 6-8 the output slots (R1, R2, R3).
struct SystemCallRecord {
    std::uint32_t sequence = 0;
    std::uint32_t wordCount = 0;
    std::array<std::uint32_t, 9> words{};
    const ContextSegment* owningSegment = nullptr;

    bool hasWord(std::size_t k) const { return k < words.size() && k < wordCount; }
    // The vector entered (the owning segment's context) and R0.
    TracedCall tracedCall() const;
};

struct AnalysisItem {
    std::uint32_t kind = 0;
    const ContextSegment* segment = nullptr;
    const TaskStateRecord* state = nullptr;
    const SystemCallRecord* call = nullptr;
};

using ItemPosition = std::optional<std::size_t>;

// The item list in trace order; it owns its records, whose addresses stay
// the same while it grows.
class AnalysisItemList {
public:
    ContextSegment& appendSegment(const ContextSegment& segment);
    TaskStateRecord& appendState(const TaskStateRecord& state);
    SystemCallRecord& appendCall(const SystemCallRecord& call);
    void clear();

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    ItemPosition HeadPosition() const;
    ItemPosition TailPosition() const;
    // A copy of the entry at the position; an empty entry (kind 0) for none.
    AnalysisItem ItemAt(ItemPosition position) const;
    // The entry at the position; the position moves to the next (none after
    // the last).
    AnalysisItem NextItem(ItemPosition& position) const;
    // The same, moving to the previous (none before the first).
    AnalysisItem PreviousItem(ItemPosition& position) const;

private:
    std::vector<AnalysisItem> items_;
    std::deque<ContextSegment> segments_;
    std::deque<TaskStateRecord> states_;
    std::deque<SystemCallRecord> calls_;
};

// The time of an item: a segment's begin, a state change's begin, the begin
// of the segment that issued a call; 0 for anything else.
double ItemTime(const AnalysisItem& item);

// The longest and shortest durations of a statistic, each with the item
// positions where it occurred and the occurrence the view shows next.
struct DurationExtremes {
    double longest = 0.0;
    std::vector<std::size_t> longestAt;
    std::int32_t nextLongest = 0;
    double shortest = 0.0;  // 0: none yet
    std::vector<std::size_t> shortestAt;
    std::int32_t nextShortest = 0;
};

// Run times of one context between the marks.
struct RunStatistics : DurationExtremes {
    TraceContext context;
    std::uint32_t count = 0;
    double average = 0.0;
    double total = 0.0;
    double share = 0.0;
};

// Ready-to-run latencies of one task between the marks.
struct LatencyStatistics : DurationExtremes {
    TraceContext context;
    std::uint32_t runCount = 0;
    std::uint32_t samples = 0;
    double total = 0.0;
    double average = 0.0;
    double readySince = 0.0;
};

inline RunStatistics NewRunStatistics(const TraceContext& context) {
    RunStatistics made;
    made.context = context;
    return made;
}
inline TraceContext StatisticsContext(const RunStatistics& s) { return s.context; }
inline TraceContext StatisticsContext(const LatencyStatistics& s) { return s.context; }

// 1 when an occurrence of the longest (shortest) lies exactly at the
// indicator's time.
int IsIndicatorOnLongest(const DurationExtremes& s, const AnalysisItemList& items, double indicatorTime);
int IsIndicatorOnShortest(const DurationExtremes& s, const AnalysisItemList& items, double indicatorTime);

}  // namespace qel::rtos
