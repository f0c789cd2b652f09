#include "simtarget/monitor_session.h"

#include <thread>

namespace qel::sim {

std::string MonitorSession::receive(std::span<const uint8_t> bytes) {
    std::string replies;
    for (uint8_t byte : bytes) {
        auto request = parser_.feed(byte);
        if (!request) continue;
        auto held = run_.lock();
        // A run that starts wakes the execution thread itself; woken for
        // every command, it would take the lock from under the reply and cost
        // each one two hand-offs between the threads.
        replies += dispatcher_.handle(*request);
    }
    return replies;
}

void MonitorSession::handedOut(std::size_t count) {
    if (pause_.count() == 0) return;
    paced_ += count;
    for (; paced_ >= kPacedBlock; paced_ -= kPacedBlock) std::this_thread::sleep_for(pause_);
}

}  // namespace qel::sim
