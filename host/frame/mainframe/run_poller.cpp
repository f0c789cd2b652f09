#include "host/frame/mainframe/run_poller.h"

#include "host/frame/app/run_state.h"
#include "platform/window/target_turn.h"

namespace qel::host {

void RunPoller::tick() {
    // Target work under way (this tick runs in its pump): neither the poll
    // nor what the periodic event starts may go to the target now. The
    // poll is not counted as made, so the next tick after the work asks.
    if (win::targetTurnHeld()) return;
    const std::uint32_t interval = static_cast<std::uint32_t>(port_.samplingInterval());
    const std::uint32_t now = port_.now();
    // The time since the last poll, so that a clock wrapping around (every
    // 49 days of milliseconds) does not stop the poll until it catches up.
    if (now - lastPoll_ > interval) {
        const bool force = !port_.queryHeld();
        const std::int32_t state = port_.checkRun(force);
        if (state != lastState_) {
            lastState_ = state;
            port_.showRunState(state == kTargetRunning ? 1 : 0);
        }
        lastPoll_ = now;
    }
    if (port_.checkRun(false) == kTargetRunning) {
        port_.raiseTick();
        port_.commandUpdate();
    }
}

void RunPoller::noteStopped() { lastState_ = kTargetStopped; }

}  // namespace qel::host
