// The core's answer to target work begun from inside other target work. A
// handler that a load's progress, a step's wait or a link's wait lets run
// finds the target busy exactly as it finds a running one: its command is
// refused with the running-target answer, never sent into the work under
// way. The work itself begins its commands outside those pumps and passes.
#pragma once

#include "core/target/error_state.h"
#include "platform/window/target_work.h"

#include <cstdint>
#include <optional>

namespace qel::core {

// "Can't execute that command, when the target program is running."
inline constexpr std::uint32_t kErrTargetWorkUnderWay = 16213;

// True, with kErrTargetWorkUnderWay raised as the current error, when the
// caller runs inside a pump of target work under way.
bool refusedInsideTargetWork();

// Held by the core's target work around a pump it runs itself (progress,
// a box): the handlers delivered are inside the
// work, and the errors they raise for their own refused or failed calls
// are theirs; the work's current error is as it was when the pump returns.
// Outside target work (the script's wait) it changes nothing.
class PumpInsideWork {
public:
    PumpInsideWork() {
        if (win::insideTargetWork()) saved_.emplace(errorState());
    }
    ~PumpInsideWork() {
        if (saved_) saved_->restore(errorState());
    }
    PumpInsideWork(const PumpInsideWork&) = delete;
    PumpInsideWork& operator=(const PumpInsideWork&) = delete;

private:
    const win::PumpWithinWork marked_;
    std::optional<SavedErrorState> saved_;
};

}  // namespace qel::core
