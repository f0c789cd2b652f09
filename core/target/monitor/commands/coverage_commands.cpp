/*
 * Carries out the coverage commands over the shared monitor context. The area count, mode and
 * clear commands are plain text exchanges, while reading and writing move run-length coded data in
 * binary frames with a running sum. Both reads share one pattern: send the request, check the
 * binary state, decode until the requested size is reached, take the closing bytes, then the
 * checksum and the frame end. A refused or interrupted frame is requested once more, and a run
 * that does not fit fails the link.
 */
#include "core/target/monitor/commands/coverage_commands.h"

#include "core/target/error_state.h"
#include "core/target/monitor/commands/coverage_codec.h"
#include "core/target/monitor/commands/monitor_command_codes.h"
#include "core/target/monitor/link/monitor_state_table.h"

#include <vector>

namespace qel::core::monitor {

CommandResult CoverageCommands::count(std::uint32_t start, std::uint32_t end, std::int32_t& result) {
    m_.begin(code::kCoverageCount);
    m_.putHex(start, 6);
    m_.putHex(end, 6);
    const CommandResult state = m_.exchange();
    // Taken only after a good state; on failure the caller's result keeps its old value.
    if (state.ok()) result = m_.takeInt(5);
    return state;
}

CommandResult CoverageCommands::mode(char& c, std::int32_t& value, char rw) {
    m_.begin(code::kCoverageMode);
    if (!MonitorContext::reads(rw)) {
        m_.put(c);
        m_.putHex(static_cast<std::uint32_t>(value), 2);
        return m_.exchange();
    }
    const CommandResult state = m_.exchange();
    if (state.ok()) {
        c = m_.take();
        value = m_.takeInt(2);
    }
    return state;
}

void CoverageCommands::beginRead(std::uint32_t address, std::int32_t bits) {
    m_.begin(code::kCoverageRead);
    m_.putHex(address, 6);
    m_.putHex(static_cast<std::uint32_t>(bits), 5);
    // Only sends the request. The reply is a binary frame, so the callers fetch its state with
    // receiveBinState instead of using the text exchange.
    m_.protocol.sendAction();
}

CommandResult CoverageCommands::read(std::uint32_t address, std::int32_t bits,
                                     std::span<std::uint8_t> destination) {
    if (bits < 0) return CommandResult::noReply();
    // Whole bytes only: 20 bits give 2 bytes, although the request itself carries the full bit
    // count. The check for negative values must come first, as the cast would turn them into huge
    // sizes.
    const std::size_t bytes = static_cast<std::size_t>(bits) / 8;
    if (destination.size() < bytes) return CommandResult::noReply();
    auto& binary = m_.binary;
    // Both attempts in one turn: a STOP is sent after the command, never between them.
    const MonitorProtocol::Exchange exchange(m_.protocol);
    for (int attempt = 0; attempt < 2; ++attempt) {
        beginRead(address, bits);
        const CommandResult state = binary.receiveBinState();
        // Only a refusal, or an interruption at the frame end, leads to the second attempt; other
        // failures end the read at once.
        if (state == CommandResult::binaryRefused()) continue;
        if (!state.ok()) return CommandResult::noReply();
        std::uint32_t sum = 0;
        // Feeds the decoder and adds each byte to the sum. The link state is checked after the
        // byte is received, so a byte from a failed link is never decoded.
        auto next = [&]() -> std::optional<std::uint8_t> {
            const std::uint8_t byte = binary.receiveBinByte(&sum);
            if (m_.protocol.linkState() != LinkState::Ready) return std::nullopt;
            return byte;
        };
        const CoverageDecode decoded = decodeCoverage(next, destination.first(bytes));
        if (decoded == CoverageDecode::BadRun) {
            // The peer's counts do not fit what was asked for.
            errorState().setError(kErrUndefinedMonitorData);
            // After a bad run the position within the reply is unknown, so the checksum and frame
            // end cannot be looked for; the link is marked as failed instead.
            m_.protocol.replyInDoubt();
            m_.protocol.setLinkState(LinkState::Failed);
            return CommandResult::noReply();
        }
        // Three bytes follow the coded data. The decoder's look-ahead has already taken the first,
        // so two calls take the rest and include them in the sum.
        if (decoded == CoverageDecode::Complete) {
            next();
            next();
        }
        binary.receiveBinChecksum(sum, 4);
        // Reached after a broken source as well, because the link state returned here decides
        // between a second attempt and failure.
        const LinkState end = binary.receiveBinEnd();
        if (end == LinkState::Interrupted) continue;
        return end == LinkState::Ready ? kAnsweredOk : CommandResult::noReply();
    }
    return CommandResult::noReply();
}

// Returns the number of coded bytes stored, including the three closing bytes, since they pass
// through the same `next`. Data 5 5, coded as 5 5 2 and closed by 0 0 0, gives 6. On overflow the
// destination has already been filled with the leading bytes.
std::optional<std::size_t> CoverageCommands::readRaw(std::uint32_t address, std::int32_t bits,
                                                     std::span<std::uint8_t> destination) {
    if (bits < 0) return std::nullopt;
    const std::size_t bytes = static_cast<std::size_t>(bits) / 8;
    auto& binary = m_.binary;
    // Both attempts in one turn: a STOP is sent after the command, never between them.
    const MonitorProtocol::Exchange exchange(m_.protocol);
    for (int attempt = 0; attempt < 2; ++attempt) {
        beginRead(address, bits);
        const CommandResult state = binary.receiveBinState();
        if (state == CommandResult::binaryRefused()) continue;
        if (!state.ok()) return std::nullopt;
        std::uint32_t sum = 0;
        // Starts again at 0 for each attempt, so a second frame overwrites what the first one
        // stored.
        std::size_t stored = 0;
        bool overflow = false;
        auto next = [&]() -> std::optional<std::uint8_t> {
            const std::uint8_t byte = binary.receiveBinByte(&sum);
            if (m_.protocol.linkState() != LinkState::Ready) return std::nullopt;
            if (stored < destination.size()) destination[stored++] = byte;
            else overflow = true;
            return byte;
        };
        // Walk the coded structure into a scratch area, keeping the raw bytes.
        std::vector<std::uint8_t> scratch(bytes);
        const CoverageDecode decoded = decodeCoverage(next, scratch);
        if (decoded == CoverageDecode::BadRun) {
            errorState().setError(kErrUndefinedMonitorData);
            m_.protocol.replyInDoubt();
            m_.protocol.setLinkState(LinkState::Failed);
            return std::nullopt;
        }
        if (decoded == CoverageDecode::Complete) {
            next();
            next();
        }
        // A reply longer than the caller's room is still read to its end, so
        // that the next command's reply is the next one on the link.
        binary.receiveBinChecksum(sum, 4);
        const LinkState end = binary.receiveBinEnd();
        if (end == LinkState::Interrupted) continue;
        if (end != LinkState::Ready) return std::nullopt;
        if (overflow) {
            errorState().setError(kErrUndefinedMonitorData);
            return std::nullopt;
        }
        return stored;
    }
    return std::nullopt;
}

// Sends one write frame: text header, coded bytes, optional closing zeros, checksum and end mark.
// The address has 5 digits here, against 6 in the read request. The command is sent once, without
// the second attempt the reads have.
CommandResult CoverageCommands::sendCoded(std::uint32_t address, std::span<const std::uint8_t> coded,
                                          bool trailer) {
    auto& binary = m_.binary;
    const MonitorProtocol::Exchange exchange(m_.protocol);
    m_.begin(code::kCoverageWrite);
    m_.putHex(address, 5);
    binary.sendBinAction();
    std::uint32_t sum = 0;
    for (const std::uint8_t byte : coded) binary.sendBinByte(byte, &sum);
    // The closing zeros count towards the sum, so they have to go out before the checksum. Empty
    // data is sent as these three bytes alone.
    if (trailer)
        for (int i = 0; i < 3; ++i) binary.sendBinByte(0, &sum);
    binary.sendBinChecksum(sum, 4);
    binary.sendBinChar(')', nullptr);
    const CommandResult state = m_.protocol.receiveState();
    return state.ok() ? kAnsweredOk : CommandResult::noReply();
}

CommandResult CoverageCommands::write(std::uint32_t address, std::span<const std::uint8_t> data) {
    const auto coded = encodeCoverage(data);
    return sendCoded(address, coded, true);
}

// Adds no closing zeros: `coded` must bring its own, as the output of readRaw does.
CommandResult CoverageCommands::writeRaw(std::uint32_t address, std::span<const std::uint8_t> coded) {
    return sendCoded(address, coded, false);
}

CommandResult CoverageCommands::clear() {
    m_.begin(code::kCoverageClear);
    return m_.exchange();
}

}  // namespace qel::core::monitor
