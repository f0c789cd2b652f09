// The core's answer to target work begun from inside other target work. A
// handler that a load's progress, a step's wait or a link's wait lets run
// finds the target busy exactly as it finds a running one: its command is
// refused with the running-target answer, never sent into the work under
// way. The work itself begins its commands outside those pumps and passes.
#pragma once

#include <cstdint>

namespace qel::core {

// "Can't execute that command, when the target program is running."
inline constexpr std::uint32_t kErrTargetWorkUnderWay = 16213;

// True, with kErrTargetWorkUnderWay raised as the current error, when the
// caller runs inside a pump of target work under way.
bool refusedInsideTargetWork();

}  // namespace qel::core
