#include "core/target/control/long_write.h"

#include "core/target/error_state.h"
#include "platform/window/message_pump.h"
#include "platform/window/target_turn.h"

#include <algorithm>

namespace qel::core::control {

LongWrite::LongWrite(std::uint64_t total)
    : nested_(win::targetTurnHeld()), total_(total), served_(Clock::now()) {}

bool LongWrite::serve() {
    // One pass, as a wait for the link gives one: the busy-wait pump goes on
    // for as long as each pass delivers something, and during a write the
    // windows and the server's own watch always have something, which made
    // a fill twice as long.
    if (Clock::now() - served_ < kServeEvery) return false;
    win::messagePump().pumpPending();
    served_ = Clock::now();
    return true;
}

bool LongWrite::goOn(std::uint64_t done) {
    if (stopped_) return false;
    bool stop = win::takeStop();
    if (!stop && serve()) stop = win::takeStop();
    if (!stop) return true;
    stopped_ = true;
    // A STOP goes back to the turn as the write ends (stopGoesBack_); a
    // Cancel taken inside other work is that work's as well.
    if (!win::tookAStop() && nested_) win::requestStopOfWork();
    const auto clamp = [](std::uint64_t bytes) { return std::uint32_t(std::min<std::uint64_t>(bytes, UINT32_MAX)); };
    auto& error = errorState();
    error.setValue(0, clamp(done));
    error.setValue(1, clamp(total_));
    error.setError(kErrWriteStopped);
    return false;
}

}  // namespace qel::core::control
