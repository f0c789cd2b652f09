// The five colours of the task trace and task analysis windows (0x00BBGGRR),
// one set for the process, kept in the "Task Trace Window : Color" section.
#pragma once

#include <array>
#include <cstdint>

namespace qel::rtos {

enum TaskTraceColor : int { kColorRun, kColorMarkerS, kColorMarkerE, kColorIndicator, kColorTip, kTaskTraceColorCount };
using TaskTraceColors = std::array<std::uint32_t, kTaskTraceColorCount>;

inline constexpr const char* kTaskTraceColorSection = "Task Trace Window : Color";
inline constexpr const char* kTaskTraceColorKeys[kTaskTraceColorCount] = {
    "COLOR_RUN", "COLOR_MARKER_S", "COLOR_MARKER_E", "COLOR_INDICATOR", "COLOR_TIP_MCUEXE"};

TaskTraceColors defaultTaskTraceColors();
TaskTraceColors& taskTraceColors();
void LoadTaskTraceColors();
void SaveTaskTraceColors();

// The two "Reset" buttons of the colour dialog: Task Status resets RUN,
// Others the markers, the indicator and the tip.
void resetTaskStatusColors(TaskTraceColors& colors);
void resetOtherColors(TaskTraceColors& colors);

}  // namespace qel::rtos
