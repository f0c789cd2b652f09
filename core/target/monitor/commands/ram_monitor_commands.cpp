/*
 * Sends the RAM monitor commands and decodes their replies. A command is opened with begin, gets
 * its arguments when the call writes, and is then exchanged; reply fields are taken in order and
 * only after an ok state. area remembers the length in length_, and data relies on it to know how
 * many bytes to pull off the link, so area has to succeed before data returns anything: until then
 * the length is 0.
 */
#include "core/target/monitor/commands/ram_monitor_commands.h"

#include "core/target/error_state.h"
#include "core/target/monitor/commands/monitor_command_codes.h"
#include "core/target/monitor/link/monitor_state_table.h"

namespace qel::core::monitor {

CommandResult RamMonitorCommands::base(std::uint32_t& address, char rw) {
    m_.begin(code::kRamMonitorBase);
    if (!MonitorContext::reads(rw)) m_.putHex(address, 6);
    const CommandResult state = m_.exchange();
    if (state.ok() && MonitorContext::reads(rw)) address = m_.takeHex(6);
    return state;
}

CommandResult RamMonitorCommands::area(std::int32_t& offset, std::int32_t& length, char rw) {
    m_.begin(code::kRamMonitorArea);
    if (!MonitorContext::reads(rw)) {
        m_.putHex(static_cast<std::uint32_t>(offset), 3);
        m_.putHex(static_cast<std::uint32_t>(length), 3);
        const CommandResult state = m_.exchange();
        // Three hex digits reach 0xFFF at most, so the remembered length is cut to 12 bits: 0x1004
        // is kept as 4. A failed write leaves the old length in force.
        if (state.ok()) length_ = length & 0xFFF;
        return state;
    }
    const CommandResult state = m_.exchange();
    if (state.ok()) {
        offset = m_.takeInt(3);
        length = m_.takeInt(3);
        length_ = length;
    }
    return state;
}

CommandResult RamMonitorCommands::clear() {
    m_.begin(code::kRamMonitorClear);
    return m_.exchange();
}

CommandResult RamMonitorCommands::data(std::span<std::uint8_t> data, std::span<std::uint8_t> attributes) {
    const auto length = static_cast<std::size_t>(length_);
    if (data.size() < length || attributes.size() < length) {
        // The remembered length came from the monitor and is more than the
        // caller can take.
        errorState().setError(kErrUndefinedMonitorData);
        return CommandResult::noReply();
    }
    auto& binary = m_.binary;
    // Both attempts in one turn: a STOP is sent after the command, never between them.
    const MonitorProtocol::Exchange exchange(m_.protocol);
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_.begin(code::kRamMonitorData);
        m_.protocol.sendAction();
        const CommandResult state = binary.receiveBinState();
        // A refusal here or an interrupted end below uses up one attempt; after the second the
        // loop ends in no reply. Bytes go straight into the caller's spans, so a failed call can
        // leave them partly filled.
        if (state == CommandResult::binaryRefused()) continue;
        if (!state.ok()) return CommandResult::noReply();
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < length; ++i) data[i] = binary.receiveBinByte(&sum);
        binary.receiveBinChecksum(sum, 2);
        // The attributes carry a checksum of their own, so the sum restarts.
        sum = 0;
        // Four 2-bit access attributes per byte, the first in the low bits.
        for (std::size_t i = 0; i < length / 4; ++i) {
            const std::uint8_t packed = binary.receiveBinByte(&sum);
            // A packed byte of 0xE4 unpacks to 0, 1, 2, 3.
            for (std::size_t k = 0; k < 4; ++k)
                attributes[4 * i + k] = static_cast<std::uint8_t>((packed >> (2 * k)) & 3);
        }
        binary.receiveBinChecksum(sum, 2);
        const LinkState end = binary.receiveBinEnd();
        if (end == LinkState::Interrupted) continue;
        return end == LinkState::Ready ? kAnsweredOk : CommandResult::noReply();
    }
    return CommandResult::noReply();
}

}  // namespace qel::core::monitor
