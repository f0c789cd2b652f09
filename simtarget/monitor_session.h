#pragma once
// One link's conversation with the monitor: bytes from the host in, reply
// bytes out. Every link server feeds its bytes through one of these.

#include <cstdint>
#include <span>
#include <string>

#include "simtarget/command_dispatcher.h"
#include "simtarget/monitor_frame_parser.h"
#include "simtarget/run_control.h"

namespace qel::sim {

class MonitorSession {
public:
    MonitorSession(RunControl& run, MonitorDispatcher& dispatcher) : run_(run), dispatcher_(dispatcher) {}

    // Returns the replies to every request the bytes complete.
    std::string receive(std::span<const uint8_t> bytes);
    // A new client: any partial frame of the last one is dropped.
    void restart() { parser_.reset(); }

private:
    RunControl& run_;
    MonitorDispatcher& dispatcher_;
    FrameParser parser_;
};

}  // namespace qel::sim
