#pragma once
// One link's conversation with the monitor: bytes from the host in, reply
// bytes out. Every link server feeds its bytes through one of these.

#include <chrono>
#include <cstddef>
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

    // Bytes of replies a device link hands to the host go at the pace of a
    // slow link: after each kPacedBlock of them, a pause of `pause`.
    static constexpr std::size_t kPacedBlock = 4096;
    void setPace(std::chrono::milliseconds pause) { pause_ = pause; }
    // Called as `count` reply bytes go to the host; pauses at each block's end.
    void handedOut(std::size_t count);

private:
    RunControl& run_;
    MonitorDispatcher& dispatcher_;
    FrameParser parser_;
    std::chrono::milliseconds pause_{0};
    std::size_t paced_ = 0;  // reply bytes handed out since the last pause
};

}  // namespace qel::sim
