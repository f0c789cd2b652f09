/*
 * Sets up, controls and reads the trace. The set-up commands have replies of varying length, where
 * one character decides which fields follow, so the read and write branches must keep the same
 * conditions. readCycles is a binary transfer: a field mask fixes the record layout, columnsFor
 * gives the record size, and decodeCycle turns the bytes into a TraceCycle using the same mask.
 * lastTraceKind_ links calls of traceMode, supplying a value that some replies lack.
 */
#include "core/target/monitor/commands/trace_commands.h"

#include "core/target/error_state.h"
#include "core/target/monitor/commands/monitor_command_codes.h"
#include "core/target/monitor/link/monitor_state_table.h"

#include <algorithm>
#include <array>
#include <vector>

namespace qel::core::monitor {
namespace {

// Field-mask bits of "77": a set bit leaves that field out of every record.
constexpr std::uint8_t kOmitExtra1 = 0x20;
constexpr std::uint8_t kOmitTime = 0x40;
constexpr std::uint8_t kOmitExtra2 = 0x80;
// Address (3), data (2) and status (2) bytes always travel.
constexpr std::size_t kFixedColumns = 7;
constexpr std::size_t kTimeBytes = 5;
// The widest record has 7 + 1 + 5 + 1 = 14 bytes; the per-column arrays in readCycles are sized by
// it.
constexpr std::size_t kMaxColumns = kFixedColumns + 1 + kTimeBytes + 1;

// A mask of 0 gives 14 columns, and one with all three omit bits gives 7. It must count exactly
// the bytes decodeCycle consumes.
std::size_t columnsFor(std::uint8_t mask) {
    return kFixedColumns + ((mask & kOmitExtra1) ? 0 : 1) + ((mask & kOmitTime) ? 0 : kTimeBytes) +
           ((mask & kOmitExtra2) ? 0 : 1);
}

// Multi-byte fields come high byte first: 0x01, 0x23, 0x45 make address 0x012345. Optional fields
// follow in a fixed order, so i moves on only for those present; omitted ones keep their defaults.
// The span must hold at least columnsFor(mask) bytes.
TraceCycle decodeCycle(std::span<const std::uint8_t> b, std::uint8_t mask) {
    TraceCycle cycle;
    cycle.address = (std::uint32_t(b[0]) << 16) | (std::uint32_t(b[1]) << 8) | b[2];
    cycle.data = static_cast<std::uint16_t>((b[3] << 8) | b[4]);
    cycle.status = static_cast<std::uint16_t>((b[5] << 8) | b[6]);
    std::size_t i = kFixedColumns;
    if (!(mask & kOmitExtra1)) cycle.extra1 = b[i++];
    if (!(mask & kOmitTime)) {
        for (std::size_t k = 0; k < kTimeBytes; ++k) cycle.time = (cycle.time << 8) | b[i++];
    }
    if (!(mask & kOmitExtra2)) cycle.extra2 = b[i++];
    return cycle;
}

// Cycle numbers are signed 16-bit values: 0xFFFE becomes -2 and 0x7FFF stays 32767.
std::int32_t signExtend16(std::uint32_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

}  // namespace

CommandResult TraceCommands::traceMode(TraceMode& mode, char rw) {
    m_.begin(code::kTraceMode);
    if (MonitorContext::reads(rw)) {
        const CommandResult state = m_.exchange();
        if (!state.ok()) return state;
        mode.a = m_.take();
        mode.b = m_.take();
        // The reply holds c only when b is '0'; otherwise the value last written with b at '0' is
        // given.
        if (mode.b == '0') mode.c = m_.takeInt(1);
        else mode.c = lastTraceKind_;
        // For any other b the reply ends here and mode.d keeps the caller's value.
        if (mode.b == '0' || mode.b == '1') mode.d = m_.takeInt(4);
        return state;
    }
    m_.put(mode.a);
    m_.put(mode.b);
    if (mode.b == '0') {
        m_.putHex(static_cast<std::uint32_t>(mode.c), 1);
        lastTraceKind_ = mode.c;
    }
    if (mode.b == '0' || mode.b == '1') m_.putHex(static_cast<std::uint32_t>(mode.d), 4);
    return m_.exchange();
}

CommandResult TraceCommands::writeCondition(TraceWriteCondition& condition, char rw) {
    m_.begin(code::kTraceWriteCondition);
    auto& c = condition;
    if (MonitorContext::reads(rw)) {
        const CommandResult state = m_.exchange();
        if (!state.ok()) return state;
        c.a = m_.take();
        // The reply ends as soon as a character rules out further fields. Those not sent keep the
        // caller's values, so after a read look at a, b and e before using f or g.
        if (c.a != '0') return state;
        c.b = m_.take();
        if (c.b != '1' && c.b != '2') return state;
        c.e = m_.take();
        if (c.e == '0') {
            c.f = m_.takeInt(2);
            c.g = m_.takeInt(2);
        } else if (c.e == '1' || c.e == '2') {
            c.f = m_.takeInt(2);
        }
        return state;
    }
    m_.put(c.a);
    if (c.a == '0') {
        m_.put(c.b);
        if (c.b == '1' || c.b == '2') {
            m_.put(c.e);
            // An e of '0' takes both f and g, '1' or '2' takes f alone, and other values take
            // neither.
            if (c.e == '0') {
                m_.putHex(static_cast<std::uint32_t>(c.f), 2);
                m_.putHex(static_cast<std::uint32_t>(c.g), 2);
            } else if (c.e == '1' || c.e == '2') {
                m_.putHex(static_cast<std::uint32_t>(c.f), 2);
            }
        }
    }
    return m_.exchange();
}

CommandResult TraceCommands::cycles(std::int32_t& first, std::int32_t& last) {
    m_.begin(code::kTraceCycles);
    const CommandResult state = m_.exchange();
    if (!state.ok()) return state;
    first = signExtend16(m_.takeHex(4));
    last = signExtend16(m_.takeHex(4));
    return state;
}

CommandResult TraceCommands::traceClock(char& selection, char rw) {
    m_.begin(code::kTraceClock);
    if (!MonitorContext::reads(rw)) m_.put(selection);
    const CommandResult state = m_.exchange();
    if (state.ok() && MonitorContext::reads(rw)) selection = m_.take();
    return state;
}

CommandResult TraceCommands::stop() {
    m_.begin(code::kTraceStop);
    return m_.exchange();
}

CommandResult TraceCommands::restart() {
    m_.begin(code::kTraceRestart);
    const CommandResult state = m_.exchange();
    if (state.ok()) {
        // Only an accepted restart drops the host's trace, unlike clear.
        m_.hooks.traceDiscarded();
        m_.hooks.raiseEvent(kEventRunStarted);
    }
    return state;
}

CommandResult TraceCommands::clear() {
    m_.begin(code::kTraceClear);
    const CommandResult state = m_.exchange();
    // The host's trace and its table entries are dropped whatever the monitor answers, so after a
    // failed clear nothing old is shown as current.
    m_.hooks.traceDiscarded();
    for (auto w : {MonitorState::TraceAvailable, MonitorState::FirstCycle, MonitorState::LastCycle,
                   MonitorState::TraceDisassemblable})
        m_.state[w] = 0;
    return state;
}

CommandResult TraceCommands::readCycles(std::int32_t first, std::int32_t count,
                                        std::span<TraceCycle> destination) {
    // The sign is tested first, because a negative count cast to size_t would become huge. Nothing
    // has been sent yet, so a bad count does not disturb the link.
    if (count < 0 || count > kMaxTraceCyclesPerRead ||
        static_cast<std::size_t>(count) > destination.size()) {
        errorState().setError(kErrUndefinedMonitorData);
        return CommandResult::noReply();
    }
    // Kind "A" monitors send address, data and status only.
    const std::uint8_t mask = m_.config.isKindA() ? (kOmitExtra1 | kOmitTime | kOmitExtra2) : 0;
    const std::size_t columns = columnsFor(mask);
    const auto n = static_cast<std::size_t>(count);
    // Records are gathered here and copied out only after a good end, so a refused, interrupted or
    // failed transfer leaves destination untouched.
    std::vector<TraceCycle> cycles(n);
    auto& binary = m_.binary;
    // Both attempts in one turn: a STOP is sent after the command, never between them.
    const MonitorProtocol::Exchange exchange(m_.protocol);
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_.begin(code::kTraceRead);
        m_.putHex(static_cast<std::uint32_t>(first), 4);
        m_.putHex(static_cast<std::uint32_t>(count), 4);
        m_.putHex(mask, 2);
        m_.protocol.sendAction();
        const CommandResult state = binary.receiveBinState();
        // A refusal and an interrupted end both lead to a second attempt with the full command;
        // any other failure ends the call at once.
        if (state == CommandResult::binaryRefused()) continue;
        if (!state.ok()) return CommandResult::noReply();
        // Each byte column of the records has a checksum of its own.
        std::array<std::uint32_t, kMaxColumns> sums{};
        // Sized for the widest record; with a shorter one the rest stays 0 and decodeCycle does
        // not read it.
        std::array<std::uint8_t, kMaxColumns> bytes{};
        for (auto& cycle : cycles) {
            // Bytes arrive record by record but are summed by position: the first byte of every
            // record goes into sums[0], the second into sums[1].
            for (std::size_t c = 0; c < columns; ++c) bytes[c] = binary.receiveBinByte(&sums[c]);
            cycle = decodeCycle(bytes, mask);
        }
        // The checksums come after the last record, one per column sent, so the loop must use the
        // same column count as above.
        for (std::size_t c = 0; c < columns; ++c) binary.receiveBinChecksum(sums[c], 2);
        const LinkState end = binary.receiveBinEnd();
        if (end == LinkState::Interrupted) continue;
        if (end != LinkState::Ready) return CommandResult::noReply();
        std::copy(cycles.begin(), cycles.end(), destination.begin());
        return kAnsweredOk;
    }
    return CommandResult::noReply();
}

}  // namespace qel::core::monitor
