// The core's side of the target's turn (platform/window/target_turn.h).
// Every piece of the core's target work takes a WorkTurn for its length; a
// handler that a pump below other work delivered finds the target busy
// exactly as it finds a running one: its turn is refused with the
// running-target answer as the current error, and it sends nothing.
#pragma once

#include "core/target/error_state.h"
#include "platform/window/target_turn.h"

#include <cstdint>

namespace qel::core {

// "Can't execute that command, when the target program is running."
inline constexpr std::uint32_t kErrTargetWorkUnderWay = 16213;

class WorkTurn {
public:
    explicit WorkTurn(win::TurnKind kind = win::TurnKind::Work) : turn_(kind) {
        if (!turn_) errorState().raise(kErrTargetWorkUnderWay);
    }
    WorkTurn(const WorkTurn&) = delete;
    WorkTurn& operator=(const WorkTurn&) = delete;

    explicit operator bool() const { return bool(turn_); }

private:
    const win::TargetTurn turn_;
};

}  // namespace qel::core
