#include "core/target/busy_wait_pump.h"

#include "platform/window/target_turn.h"

namespace qel::core {

bool BusyWaitPump::run(win::MessagePump& pump) {
    // A STOP given in another pump of the work (the link's wait, a box)
    // counts as one given here.
    if (win::takeStop()) return true;
    const auto start = clock_();
    if (!limit_) limit_ = readLimit_();
    for (;;) {
        if (pump.queueEmpty()) return false;
        pump.pumpPending();
        if (win::takeStop()) return true;
        // A limit of 0 ends after the first delivery.
        if (std::chrono::milliseconds(std::uint32_t(clock_() - start)) >= *limit_) return false;
    }
}

}  // namespace qel::core
