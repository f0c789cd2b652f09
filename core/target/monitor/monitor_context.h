// What every command family shares: the protocol layers, the two blocks the
// commands keep up to date, and what the monitor needs of the rest of the core.
#pragma once

#include "core/target/monitor/link/binary_frames.h"
#include "core/target/monitor/commands/monitor_config.h"
#include "core/target/monitor/link/monitor_protocol.h"
#include "core/target/monitor/commands/monitor_state.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace qel::core::monitor {

struct MonitorHooks {
    // Raises a target event with the host.
    std::function<void(std::int32_t)> raiseEvent = [](std::int32_t) {};
    // The link time-out of the settings, in seconds, that a slow command
    // sets the link back to; one the link would not take (below its
    // smallest) gives the time-out the link holds, read before the command
    // raises it.
    std::function<std::int32_t()> linkTimeOut = [] { return 30; };
    // The target recorded anew or cleared its trace: cycles read before are stale.
    std::function<void()> traceDiscarded = [] {};
    // Full path of the running program; its folder holds the firmware files.
    std::function<std::string()> programPath;
    // A successful MCU-description write, handed to the target-control layer.
    std::function<void(std::span<const std::int32_t>)> mcuDescriptionWritten =
        [](std::span<const std::int32_t>) {};
    // A capability answer of the target-control layer.
    std::function<bool(std::int32_t)> serviceAvailable = [](std::int32_t) { return false; };
    // Reads one event-trigger entry from the target into `entry`; false with
    // the current error set when it cannot. No target offers it yet.
    std::function<bool(std::int32_t table, std::int32_t index, std::span<std::int32_t> entry)>
        readEventTrigger = [](std::int32_t, std::int32_t, std::span<std::int32_t>) {
            return false;
        };
};

class MonitorContext {
public:
    MonitorContext() : protocol(state), binary(protocol) {}
    MonitorContext(const MonitorContext&) = delete;
    MonitorContext& operator=(const MonitorContext&) = delete;

    MonitorState state;
    MonitorConfig config;
    MonitorProtocol protocol;
    BinaryFrames binary;
    MonitorHooks hooks;

    // Short forms for building a command and taking its reply apart.
    void begin(std::uint16_t code) { protocol.sendCommand(code); }
    void put(char c) { protocol.sendByte(c); }
    void putHex(std::uint32_t value, int digits) { protocol.sendHex(value, digits); }
    CommandResult exchange() {
        const MonitorProtocol::Exchange exchange(protocol);
        protocol.sendAction();
        return protocol.receiveState();
    }
    char take() { return protocol.receiveByte(); }
    std::uint32_t takeHex(int digits) { return protocol.receiveHex(digits); }
    std::int32_t takeInt(int digits) { return static_cast<std::int32_t>(takeHex(digits)); }

    // The mode argument of the setting commands: "1" reads, anything else writes.
    static bool reads(char mode) { return mode == '1'; }
};

}  // namespace qel::core::monitor
