// The data side of the task trace and task analysis windows for any
// real-time OS: task switches decoded from writes of the running-task
// variable, the tasks met, the three marks and the run-time statistics
// between the start and end markers. One set serves both windows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CVqbDocView;

namespace qel::rtos {

inline constexpr std::uint32_t kTaskContextKind = 20;
inline constexpr std::uint32_t kUnknownContextKind = 21;
inline constexpr std::uint32_t kTaskSwitchElement = 10;
inline constexpr long kTaskTraceHint = 1206;

struct TaskContext {
    std::uint32_t kind = kUnknownContextKind;
    std::uint32_t id = 0;
    bool operator==(const TaskContext&) const = default;
};

// The fields of one trace cycle the decoding reads.
struct TaskTraceCycle {
    std::uint32_t address = 0;
    std::uint32_t data = 0;
    std::uint16_t status = 0;
    double time = 0;
};

struct TaskSwitchRecord {
    TaskContext from;
    TaskContext to;
    double start = 0;
    double end = 0;  // 0 while the context still runs
};

struct EventElement {
    std::uint32_t kind = kTaskSwitchElement;
    std::unique_ptr<TaskSwitchRecord> record;
};

// An element of the event list by its index; kNoPosition for none.
using EventPosition = std::size_t;
inline constexpr EventPosition kNoPosition = static_cast<EventPosition>(-1);

enum TaskTraceMark : int { kMarkStart, kMarkEnd, kMarkIndicator, kMarkCount };

struct MarkState {
    double time = 0;
    EventPosition position = kNoPosition;
    int dragging = 0;
    bool isSet() const { return position != kNoPosition; }
};

struct TaskRunStats {
    TaskContext context;
    std::uint32_t count = 0;
    double max = 0;
    std::vector<EventPosition> maxEvents;
    std::uint32_t nextMaxEvent = 0;
    std::optional<double> min;
    std::vector<EventPosition> minEvents;
    std::uint32_t nextMinEvent = 0;
    double average = 0;
    double total = 0;
    double ratio = 0;
};

// The identifier a write carries, by the cycle's status bits and address lane.
std::uint32_t DecodeTaskId(const TaskTraceCycle& cycle, int accessSize);

class TaskTraceData {
public:
    // How the views hear of every change: the document's update of all
    // views with hint 1206 and the sender (the process-wide trace sends it
    // through the application's document); nothing is told without one.
    using Notify = std::function<void(CVqbDocView* sender, long hint)>;
    void setNotify(Notify notify) { notify_ = std::move(notify); }
    // Called for each identifier met (the entry cache); none in bare tests.
    using ResolveEntry = std::function<void(int id)>;
    void setResolveEntry(ResolveEntry resolve) { resolve_ = std::move(resolve); }

    void UpdateAllViews(CVqbDocView* sender) { update(sender); }
    void ResetTaskTrace(CVqbDocView* sender);
    void ClearTaskTrace(CVqbDocView* sender);

    int ProcessCycle(std::int32_t number, const TaskTraceCycle& cycle, int accessSize);
    int RecordEvent(std::int32_t number, const TaskTraceCycle& cycle, int accessSize);
    TaskContext GetCurrentContext() const { return current_; }

    TaskContext FindOrAddTaskContext(std::uint32_t kind, std::uint32_t id);
    int GetContextCount() const { return static_cast<int>(contexts_.size()); }
    TaskContext GetContextAt(int index) const { return contexts_.at(static_cast<std::size_t>(index)); }
    int IndexOfContext(const TaskContext& context) const;

    bool IsEventListEmpty() const { return events_.empty(); }
    std::size_t eventCount() const { return events_.size(); }
    EventPosition head() const { return events_.empty() ? kNoPosition : 0; }
    EventPosition tail() const { return events_.empty() ? kNoPosition : events_.size() - 1; }
    EventPosition next(EventPosition p) const { return p + 1 < events_.size() ? p + 1 : kNoPosition; }
    EventPosition previous(EventPosition p) const { return p != kNoPosition && p > 0 ? p - 1 : kNoPosition; }
    const EventElement& elementAt(EventPosition p) const { return events_.at(p); }
    const TaskSwitchRecord* recordAt(EventPosition p) const;
    double GetRecordTime(EventPosition p) const;

    void SetMark(CVqbDocView* sender, int mark, EventPosition position);
    void BeginMarkDrag(int mark) { marks_.at(static_cast<std::size_t>(mark)).dragging = 1; }
    void EndMarkDrag(CVqbDocView* sender, int mark);
    int IsMarkDragging(int mark) const { return marks_.at(static_cast<std::size_t>(mark)).dragging; }
    double GetMarkTime(int mark) const { return marks_.at(static_cast<std::size_t>(mark)).time; }
    EventPosition GetMarkPosition(int mark) const { return marks_.at(static_cast<std::size_t>(mark)).position; }

    void RecomputeStatistics();
    const std::vector<TaskRunStats>& statistics() const { return stats_; }
    TaskRunStats* FindStats(std::uint32_t kind, std::uint32_t id);
    int IsIndicatorOnMax(const TaskRunStats& stats) const;
    int IsIndicatorOnMin(const TaskRunStats& stats) const;

private:
    void account(const TaskSwitchRecord& record, EventPosition position, double s, double e);
    const TaskSwitchRecord* lastRecord() const;
    bool indicatorOn(const std::vector<EventPosition>& events) const;
    void update(CVqbDocView* sender) {
        if (notify_) notify_(sender, kTaskTraceHint);
    }

    std::vector<TaskContext> contexts_;
    std::vector<EventElement> events_;
    TaskContext current_;
    std::array<MarkState, kMarkCount> marks_{};
    std::vector<TaskRunStats> stats_;
    Notify notify_;
    ResolveEntry resolve_;
};

}  // namespace qel::rtos
