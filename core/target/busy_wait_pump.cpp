#include "core/target/busy_wait_pump.h"

namespace qel::core {

bool BusyWaitPump::run(win::MessagePump& pump) {
    const auto start = clock_();
    if (!limit_) limit_ = readLimit_();
    for (;;) {
        if (pump.queueEmpty()) return false;
        pump.pumpPending();
        if (cancelRequested_) {
            cancelRequested_ = false;
            return true;
        }
        // A limit of 0 ends after the first delivery.
        if (std::chrono::milliseconds(std::uint32_t(clock_() - start)) >= *limit_) return false;
    }
}

}  // namespace qel::core
