// Texts of the kernel trace frame's status bar that do not come from the
// core's time texts.
#pragma once

#include <cstdint>
#include <string>

namespace qel::rtos {

// The zoom scale: "%f" below 1000000.0, "%e" from there on.
std::string scaleText(double scale);
// The trace mode a trace was read with: "Before", "After", "About" or
// "Break" for 265-268, empty for any other.
std::string areaText(std::int32_t mode);

}  // namespace qel::rtos
