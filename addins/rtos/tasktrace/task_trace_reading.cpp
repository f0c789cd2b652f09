/*
 * Feeds trace cycles from the core into TaskTraceData, first a limited head and then more on
 * demand. ReadTraceHead notes the bounds of the trace area and sets ready_, without which
 * ReadTraceUpTo and GetTraceTimes return 0; lastRead_ and lastReadTime_ mark where the next read
 * resumes. A cycle that cannot be read discards everything through ResetTaskTrace.
 */
#include "addins/rtos/tasktrace/task_trace_reading.h"

#include "addins/rtos/kntrace/kernel_trace_core.h"
#include "addins/rtos/tasktrace/rtos_information.h"
#include "host/frame/errors/err_functions.h"

namespace qel::rtos {

void TaskTraceReader::ResetTaskTrace(CVqbDocView* view) {
    ready_ = 0;
    first_ = last_ = lastRead_ = 0;
    firstTime_ = lastTime_ = lastReadTime_ = 0;
    mode_ = 0;
    data_.ResetTaskTrace(view);
}

void TaskTraceReader::ClearTaskTrace(CVqbDocView* view) {
    ready_ = 0;
    first_ = last_ = lastRead_ = 0;
    firstTime_ = lastTime_ = lastReadTime_ = 0;
    mode_ = 0;
    data_.ClearTaskTrace(view);
}

bool TaskTraceReader::readCycle(std::int32_t number, TaskTraceCycle& cycle) {
    QelTraceRecord record{};
    if (!core_ || number < 0 || !getRttData(*core_, static_cast<std::uint32_t>(number), record)) return false;
    cycle = {record.address, record.data, record.status, record.time};
    return true;
}

void TaskTraceReader::showError() {
    if (showError_) {
        showError_();
    } else {
        ERR_DispErrMsg();
    }
}

// Does not empty the data when it succeeds, so ResetTaskTrace must come before a repeated read, or
// the switches would be appended to the old ones.
int TaskTraceReader::ReadTraceHead(CVqbDocView* view) {
    ready_ = 0;
    std::int32_t first = 0;
    std::int32_t last = 0;
    TaskTraceCycle firstCycle;
    TaskTraceCycle lastCycle;
    if (!core_ || !core_->IN2_Get_rtt_area || !core_->IN2_Get_rtt_area(&first, &last) ||
        !readCycle(first, firstCycle) || !readCycle(last, lastCycle)) {
        ResetTaskTrace(view);
        return 0;
    }
    first_ = first;
    last_ = last;
    firstTime_ = firstCycle.time;
    lastTime_ = lastCycle.time;
    std::int32_t mode = 0;
    mode_ = core_->IN2_Get_rp_mode && core_->IN2_Get_rp_mode(&mode) ? mode : 0;
    const int size = accessSize_ ? accessSize_() : GetPidAccessSize();
    // An area of 0 to 1000 is read from 0 to 300 here, leaving the rest to ReadTraceUpTo.
    for (std::int32_t n = first; n <= last && n - first < kTraceHeadCycles; ++n) {
        TaskTraceCycle cycle;
        if (!readCycle(n, cycle)) {
            showError();
            ResetTaskTrace(view);
            return 0;
        }
        if (data_.ProcessCycle(n, cycle, size) != 1) {
            ResetTaskTrace(view);
            return 0;
        }
        lastRead_ = n;
        lastReadTime_ = cycle.time;
    }
    ready_ = 1;
    data_.UpdateAllViews(view);
    return 1;
}

int TaskTraceReader::ReadTraceUpTo(CVqbDocView* view, double time) {
    if (!ready_) return 0;
    if (time <= lastReadTime_ || lastRead_ >= last_) return 1;
    auto dialog = stopDialog_ ? stopDialog_() : nullptr;
    const int size = accessSize_ ? accessSize_() : GetPidAccessSize();
    bool cancelled = false;
    for (std::int32_t n = lastRead_ + 1; n <= last_; ++n) {
        TaskTraceCycle cycle;
        if (!readCycle(n, cycle)) {
            // The stop dialog is closed before the error is shown.
            dialog.reset();
            showError();
            ResetTaskTrace(view);
            return 0;
        }
        // The cycle beyond the limit is not consumed: with times 10, 20, 30 and a limit of 25,
        // lastReadTime_ stays 20 and the next call reads the third again.
        if (cycle.time > time) break;
        data_.ProcessCycle(n, cycle, size);
        lastRead_ = n;
        lastReadTime_ = cycle.time;
        // Asked after the cycle is recorded, so a stopped read can resume at the next one.
        if (dialog && dialog->Check_Stop() == 1) {
            cancelled = true;
            break;
        }
    }
    dialog.reset();
    data_.UpdateAllViews(view);
    // A stop also returns 0 but keeps the data and ready_, unlike a failed read.
    return cancelled ? 0 : 1;
}

// The outputs are left untouched when nothing is ready.
int TaskTraceReader::GetTraceTimes(double& first, double& last, double& lastRead) const {
    if (!ready_) return 0;
    first = firstTime_;
    last = lastTime_;
    lastRead = lastReadTime_;
    return 1;
}

}  // namespace qel::rtos
