// Programming the real-time trace to record only the writes of the
// running-task variable, the check that it still does, and the user's own
// trace settings kept meanwhile and given back.
#pragma once

#include "addins/rtos/kntrace/trace_settings_backup.h"

#include <cstdint>

namespace qel::rtos {

class TaskTraceConditions {
public:
    void setCore(const RtosCoreFunctions* core) {
        core_ = core;
        settings_.setCore(core);
    }

    int SaveTaskTraceSettings() { return settings_.SaveTraceSettings(); }
    int RestoreTaskTraceSettings() { return settings_.RestoreTraceSettings(); }
    int SetTraceMode(std::int32_t mode) { return settings_.SetKernelTraceMode(mode); }
    int GetTraceMode() { return settings_.GetKernelTraceMode(); }

    // With the running-task variable's address and access size (the
    // loaded RTOS information's); only 1 and 2 bytes can be traced.
    int SetTaskTraceConditions(std::uint32_t pidAddress, int accessSize);
    int AreTaskTraceConditionsSet(std::uint32_t pidAddress, int accessSize);

private:
    const RtosCoreFunctions* core_ = nullptr;
    TraceSettings settings_;
};

}  // namespace qel::rtos
