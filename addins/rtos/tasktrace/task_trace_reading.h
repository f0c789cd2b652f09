// Reading the real-time trace for the task trace: the head of the trace
// (at most 301 cycles, so a window opens quickly) and, as the user scrolls,
// further cycles up to a time, each decoded into TaskTraceData.
#pragma once

#include "addins/rtos/library/core_functions.h"
#include "addins/rtos/taskpause/task_pause_state.h"
#include "addins/rtos/tasktrace/task_trace_events.h"

#include <functional>
#include <memory>

namespace qel::rtos {

inline constexpr std::int32_t kTraceHeadCycles = 301;

class TaskTraceReader {
public:
    // The stop dialog ("Analyzing...") of a long read; none when it cannot.
    using StopDialog = std::function<std::unique_ptr<ComeStopCheck>()>;

    explicit TaskTraceReader(TaskTraceData& data) : data_(data) {}
    void setCore(const RtosCoreFunctions* core) { core_ = core; }
    void setStopDialog(StopDialog dialog) { stopDialog_ = std::move(dialog); }
    // Shows the core's current error (the host's ERR_DispErrMsg by default).
    void setShowError(std::function<void()> show) { showError_ = std::move(show); }

    // The access size of the running-task variable (the loaded RTOS
    // information's by default).
    void setAccessSize(std::function<int()> size) { accessSize_ = std::move(size); }

    // The data's reset with the acquisition state zeroed.
    void ResetTaskTrace(CVqbDocView* view);
    // The data emptied (no unknown context) and nothing read: the window
    // that read the trace has gone.
    void ClearTaskTrace(CVqbDocView* view);
    int ReadTraceHead(CVqbDocView* view);
    int ReadTraceUpTo(CVqbDocView* view, double time);
    int IsTraceReady() const { return ready_; }
    int GetTraceTimes(double& first, double& last, double& lastRead) const;
    int GetReadTraceMode() const { return mode_; }

private:
    bool readCycle(std::int32_t number, TaskTraceCycle& cycle);
    void showError();

    TaskTraceData& data_;
    const RtosCoreFunctions* core_ = nullptr;
    StopDialog stopDialog_;
    std::function<void()> showError_;
    std::function<int()> accessSize_;
    int ready_ = 0;
    std::int32_t first_ = 0;
    std::int32_t last_ = 0;
    double firstTime_ = 0;
    double lastTime_ = 0;
    std::int32_t lastRead_ = 0;
    double lastReadTime_ = 0;
    int mode_ = 0;
};

}  // namespace qel::rtos
