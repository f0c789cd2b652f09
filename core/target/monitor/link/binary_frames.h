// Binary frames: the same parentheses as the text frames, but raw bytes in the
// body with four reserved values escaped, and hexadecimal checksums after each
// data section. Shares the link state, the command buffer and the receive
// chunk with the text layer.
#pragma once

#include "core/target/monitor/link/monitor_protocol.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace qel::core::monitor {

inline constexpr char kEscape = 0x1B;

constexpr bool isReservedByte(std::uint8_t byte) {
    return byte == 0x11 || byte == 0x13 || byte == 0x1B || byte == 0x21;
}

// The checksum field: the two's complement of the running sum, in n digits.
constexpr std::uint32_t checksumOf(std::uint32_t sum, int digits) {
    const std::uint32_t mask = digits >= 8 ? 0xFFFFFFFFu : ((1u << (4 * digits)) - 1);
    return (0u - sum) & mask;
}

class BinaryFrames {
public:
    static constexpr std::size_t kTransmitSize = 2048;

    explicit BinaryFrames(MonitorProtocol& protocol) : protocol_(protocol) {}

    // --- the exported primitives; results are link states unless noted ---
    LinkState sendBinInit();
    LinkState receiveBinInit();
    LinkState sendBinAction();
    // The frame of a caller's own command (MonitorProtocol::sendCallersCommand):
    // refused as its text send is, and so is the rest of it once its caller
    // no longer owns the command.
    LinkState sendCallersBinAction();
    LinkState sendBinChar(char c, std::uint32_t* sum);
    LinkState sendBinByte(std::uint8_t byte, std::uint32_t* sum);
    LinkState sendBinChecksum(std::uint32_t sum, int digits);
    // One download record: h6 address, h4 count ("0000" for 65536), the
    // escaped data and a two-digit checksum over the data.
    LinkState putHexData(std::uint32_t address, std::uint32_t count, const std::uint8_t* data);
    CommandResult receiveBinState();
    std::uint8_t receiveBinByte(std::uint32_t* sum);
    // A mismatch makes the end mark report LinkState::Interrupted.
    void receiveBinChecksum(std::uint32_t sum, int digits);
    LinkState receiveBinEnd();

    // Characters waiting in the transmit buffer.
    std::size_t pending() const { return count_; }
    // Sends what is waiting now; false when the link failed.
    bool flush();

    MonitorProtocol& protocol() { return protocol_; }

private:
    // The reply's state character and its end mark, as read.
    CommandResult readBinState();
    LinkState readBinEnd();
    void appendControl(char c);
    void appendData(char c);
    // A caller's frame open in the buffer whose command its caller no longer
    // owns: dropped unsent, and refused (true).
    bool refusedCallersFrame();
    // Sends what is waiting; `frameEnds` when it carries the frame's ")".
    bool sendWaiting(bool frameEnds);
    // A raw character; "!" is answered at once and interrupts the link.
    std::optional<char> readBinaryChar();

    MonitorProtocol& protocol_;
    std::array<char, kTransmitSize> buffer_{};
    std::size_t count_ = 0;
    // A frame has been begun with "(" and its ")" has not gone yet.
    bool frameOpen_ = false;
    // The open frame is a caller's, begun by sendCallersBinAction: the
    // command it carries, as MonitorProtocol::commandsBegun counted it.
    std::optional<std::uint64_t> callersFrame_;
    // The frame's first block, with its "(", has still to go.
    bool opening_ = false;
    // A checksum of this frame did not match; reported at its end mark, so
    // that the rest of the frame is still read by length and leaves the link
    // clean for the repeated command.
    bool checksumMismatch_ = false;
};

}  // namespace qel::core::monitor
