// The user's real-time trace settings, kept while the kernel trace
// reprograms the trace, and the programming itself: the events that keep
// only the kernel's own bookkeeping cycles, the write condition and logic
// that record them, and the check that they are still in place.
#pragma once

#include "addins/rtos/kntrace/kernel_trace_core.h"

#include <array>
#include <cstdint>

namespace qel::rtos {

inline constexpr std::size_t kTraceEvents = 6;
inline constexpr std::size_t kCombinationWords = 53;
// The four event groups, always all programmed.
inline constexpr std::uint32_t kKernelEventGroups = 15;
inline constexpr std::int32_t kInitialKernelTraceMode = 268;

struct KernelTraceSettingsBackup {
    char stopContinue = 0;
    std::int32_t traceMode = 0;
    std::uint32_t eventCount = 0;
    std::array<EventEntry, kTraceEvents> events{};
    char condition[3] = {};
    std::int32_t conditionMasks[2] = {};
    std::array<std::uint32_t, kCombinationWords> combination{};
};

class TraceSettings {
public:
    void setCore(const RtosCoreFunctions* core) { core_ = core; }

    // Fills the backup; 0 at the first read that fails (what was read is
    // kept).
    int SaveTraceSettings();
    int RestoreTraceSettings();
    int ProgramKernelTraceEvents();
    int KernelTraceEventsIntact();
    int SetKernelTraceMode(std::int32_t mode);
    std::int32_t GetKernelTraceMode();
    std::int32_t keptMode() const { return keptMode_; }

    const KernelTraceSettingsBackup& backup() const { return backup_; }

private:
    const RtosCoreFunctions* core_ = nullptr;
    KernelTraceSettingsBackup backup_;
    std::int32_t keptMode_ = kInitialKernelTraceMode;
};

}  // namespace qel::rtos
