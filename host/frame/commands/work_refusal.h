// What a person's command meets while target work is under way: the
// running-target answer. The work below keeps the core's current error as
// it had it, since its own failure is reported from there when it returns.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

namespace qel::host {

// "Can't execute that command, when the target program is running."
inline constexpr std::int32_t kRefusedWhileRunning = 16213;

// Shows the running-target answer, into the script output with `toScript`
// (as a script command's error shows) or as errors show now.
QEL_EXPORT void showRefusedWhileRunning(bool toScript);

}  // namespace qel::host
