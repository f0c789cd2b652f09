#include "simtarget/monitor_session.h"

namespace qel::sim {

std::string MonitorSession::receive(std::span<const uint8_t> bytes) {
    std::string replies;
    for (uint8_t byte : bytes) {
        auto request = parser_.feed(byte);
        if (!request) continue;
        auto held = run_.lock();
        replies += dispatcher_.handle(*request);
        run_.notifyAll();
    }
    return replies;
}

}  // namespace qel::sim
