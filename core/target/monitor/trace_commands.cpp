/*
 * Runs the trace recording commands over the shared context. A call begins a command, puts any
 * arguments, exchanges it for a state character, and takes reply fields only when that state is
 * '0'. Fields must be put and taken in wire order, since earlier ones decide which later ones
 * exist. The state goes back to the caller either way.
 */
#include "core/target/monitor/trace_commands.h"

#include "core/target/monitor/monitor_command_codes.h"

namespace qel::core::monitor {
namespace {

// Keeps the low 16 bits and reads them as signed, so 0xFFFE becomes -2 and 0x7FFF stays 32767.
std::int32_t signExtend16(std::uint32_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

}  // namespace

char TraceCommands::traceMode(TraceMode& mode, char rw) {
    m_.begin(code::kTraceMode);
    if (MonitorContext::reads(rw)) {
        const char state = m_.exchange();
        if (state != '0') return state;
        mode.a = m_.take();
        mode.b = m_.take();
        // The c field is in the reply only when b is '0'; for other values the remembered one is
        // reported.
        if (mode.b == '0') mode.c = m_.takeInt(1);
        else mode.c = lastTraceKind_;
        if (mode.b == '0' || mode.b == '1') mode.d = m_.takeInt(4);
        return state;
    }
    m_.put(mode.a);
    m_.put(mode.b);
    if (mode.b == '0') {
        m_.putHex(static_cast<std::uint32_t>(mode.c), 1);
        // Remembered before the exchange, so a later read can report this value even if the
        // command is refused.
        lastTraceKind_ = mode.c;
    }
    if (mode.b == '0' || mode.b == '1') m_.putHex(static_cast<std::uint32_t>(mode.d), 4);
    return m_.exchange();
}

char TraceCommands::writeCondition(TraceWriteCondition& condition, char rw) {
    m_.begin(code::kTraceWriteCondition);
    auto& c = condition;
    if (MonitorContext::reads(rw)) {
        const char state = m_.exchange();
        if (state != '0') return state;
        c.a = m_.take();
        // Each early return leaves the remaining fields of the caller's structure as they were,
        // though the state is still '0'.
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

char TraceCommands::cycles(std::int32_t& first, std::int32_t& last) {
    m_.begin(code::kTraceCycles);
    const char state = m_.exchange();
    if (state != '0') return state;
    first = signExtend16(m_.takeHex(4));
    last = signExtend16(m_.takeHex(4));
    return state;
}

char TraceCommands::traceClock(char& selection, char rw) {
    m_.begin(code::kTraceClock);
    if (!MonitorContext::reads(rw)) m_.put(selection);
    const char state = m_.exchange();
    if (state == '0' && MonitorContext::reads(rw)) selection = m_.take();
    return state;
}

char TraceCommands::stop() {
    m_.begin(code::kTraceStop);
    return m_.exchange();
}

char TraceCommands::restart() {
    m_.begin(code::kTraceRestart);
    const char state = m_.exchange();
    if (state == '0') m_.hooks.raiseEvent(kEventRunStarted);
    return state;
}

char TraceCommands::clear() {
    m_.begin(code::kTraceClear);
    const char state = m_.exchange();
    // The cached trace figures are zeroed whatever state came back, so a failed clear also drops
    // them.
    for (auto w : {MonitorState::TraceAvailable, MonitorState::FirstCycle, MonitorState::LastCycle,
                   MonitorState::TraceDisassemblable})
        m_.state[w] = 0;
    return state;
}

}  // namespace qel::core::monitor
