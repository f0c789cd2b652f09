// The command identifiers the kernel trace and task trace windows both
// answer: the font, the three marks, zoom, the trace mode and the value and
// colour dialogs.
#pragma once

#include <cstdint>

namespace qel::rtos::trace_command {

inline constexpr std::uint32_t kFont = 42000;
inline constexpr std::uint32_t kMarkS = 47100;
inline constexpr std::uint32_t kMarkE = 47101;
inline constexpr std::uint32_t kIndicator = 47102;
inline constexpr std::uint32_t kAdjust = 47103;
inline constexpr std::uint32_t kExpand = 47104;
inline constexpr std::uint32_t kReduce = 47105;
inline constexpr std::uint32_t kAfter = 47106;
inline constexpr std::uint32_t kBreak = 47107;
inline constexpr std::uint32_t kValue = 47110;
inline constexpr std::uint32_t kColor = 47111;

}  // namespace qel::rtos::trace_command
