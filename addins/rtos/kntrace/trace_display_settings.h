// What the kernel trace shows with: its 31 colours kept in the profile, the
// colour of a service call, a task state or a tip, and the user's order and
// visibility of the context rows, also kept in the profile.
#pragma once

#include "addins/rtos/kntrace/context_analysis.h"
#include "addins/rtos/kntrace/kernel_trace_texts.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace qel::rtos {

// The profile the settings live in.
struct TraceProfile {
    std::function<std::string(const std::string& section, const std::string& key)> read;
    std::function<void(const std::string& section, const std::string& key, const std::string& value)> write;
    std::function<void(const std::string& section)> removeSection;
};

inline constexpr const char* kColorSection = "KN Trace Window : Color";
inline constexpr const char* kOrderSection = "KN Trace Window : Order of Context";
inline constexpr std::size_t kKernelTraceColors = 31;

enum KernelTraceColor : std::size_t {
    COLOR_TASK_MANAGEMENT, COLOR_TASK_SYNCHRONIZATION, COLOR_EVENT_FLAGS, COLOR_SEMAPHORES, COLOR_MAILBOXES,
    COLOR_MEMORY_MANAGEMENT, COLOR_INTERRUPT_MANAGEMENT, COLOR_TIMER_MANAGEMENT, COLOR_SYSTEM_MANAGEMENT,
    COLOR_UNKNOWN, COLOR_RUN, COLOR_RDY, COLOR_DMT, COLOR_WAI_SLP, COLOR_WAI_DLY_TMO, COLOR_WAI_SLP_TMO,
    COLOR_WAI_FLG, COLOR_WAI_FLG_TMO, COLOR_WAI_SEM, COLOR_WAI_SEM_TMO, COLOR_WAI_MBX, COLOR_WAI_MBX_TMO,
    COLOR_PAUSE, COLOR_SUS, COLOR_SYSCALL_BACK, COLOR_MARKER_S, COLOR_MARKER_E, COLOR_INDICATOR,
    COLOR_TIP_MCUEXE, COLOR_TIP_TASKSTAT, COLOR_TIP_SYSCALL,
};

using KernelTraceColors = std::array<std::uint32_t, kKernelTraceColors>;
const char* kernelTraceColorKey(std::size_t i);
KernelTraceColors defaultKernelTraceColors();
// The place of each colour in the colour dialog's list.
std::size_t colorDialogIndex(std::size_t i);

void LoadKernelTraceColors(KernelTraceColors& colors, const TraceProfile& profile);
void SaveKernelTraceColors(const KernelTraceColors& colors, const TraceProfile& profile);
std::uint32_t SystemCallColor(const KernelTraceColors& colors, const SystemCallRecord& record,
                              const CallDecoding& decoding);
std::uint32_t TaskStateColor(const KernelTraceColors& colors, std::uint32_t status);
std::uint32_t TipColor(const KernelTraceColors& colors, std::uint32_t kind);

void SaveContextOrder(const std::vector<TraceContext>& contexts, const TraceProfile& profile);
void LoadContextOrder(std::vector<TraceContext>& contexts, const TraceProfile& profile);
void MoveContext(std::vector<TraceContext>& contexts, long long from, long long to, bool save,
                 const TraceProfile& profile);
void ToggleContextVisible(std::vector<TraceContext>& contexts, long long index, const TraceProfile& profile);
void InitContextOrder(ContextAnalysis& analysis, const TraceProfile& profile);

}  // namespace qel::rtos
