// What a person's command meets while target work is under way: the
// running-target answer. The work below keeps the core's current error as
// it had it, since its own failure is reported from there when it returns.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <string>

namespace qel::host {

// "Can't execute that command, when the target program is running."
inline constexpr std::int32_t kRefusedWhileRunning = 16213;

// "The target program is not running."
inline constexpr std::int32_t kTargetNotRunning = 16235;

// Shows the running-target answer, into the script output with `toScript`
// (as a script command's error shows) or as errors show now.
QEL_EXPORT void showRefusedWhileRunning(bool toScript);

// The running-target answer's text, for a line of the status bar.
QEL_EXPORT std::string refusedWhileRunningText();
// What a Stop meets with nothing to stop, for a line of the status bar.
QEL_EXPORT std::string targetNotRunningText();

}  // namespace qel::host
