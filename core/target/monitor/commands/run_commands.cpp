/*
 * Starts, steps, stops and resets the target, sets breakpoints, and turns run-state replies into
 * host state. Commands that make the target run or reset clear RegistersValid in the shared state
 * table, so that a later register read asks the monitor again. runStateHigh is the centre: it
 * decodes the status, queries the trace through trace_, rewrites the trace entries of the table
 * and raises events when a flag goes from 0 to 1. Both stop methods end by asking for the run
 * state, so their callers get the cause and the fresh state in one call.
 */
#include "core/target/monitor/commands/run_commands.h"

#include "core/target/monitor/commands/monitor_command_codes.h"

#include <algorithm>

namespace qel::core::monitor {

// Common path of the three go commands. A null stopAt leaves out the separator and the second
// address. Host state changes only when the monitor accepts the command, so a refused start keeps
// the old trace and registers.
CommandResult RunCommands::startRun(std::uint16_t command, std::uint32_t start, const std::uint32_t* stopAt) {
    m_.begin(command);
    m_.putHex(start, 6);
    if (stopAt) {
        m_.put(' ');
        m_.putHex(*stopAt, 6);
    }
    const CommandResult state = m_.exchange();
    if (state.ok()) {
        m_.hooks.traceDiscarded();
        // Clearing these two flags also re-arms the events: runStateHigh raises them only when it
        // finds the old value 0 and the new one 1.
        m_.state[MonitorState::TraceAvailable] = 0;
        m_.state[MonitorState::TracePassed] = 0;
        m_.state[MonitorState::RegistersValid] = 0;
        m_.hooks.raiseEvent(kEventRunStarted);
    }
    return state;
}

CommandResult RunCommands::go(std::uint32_t start) { return startRun(code::kGo, start, nullptr); }
CommandResult RunCommands::goProgramBreak(std::uint32_t start, std::uint32_t stopAt) {
    return startRun(code::kGoProgramBreak, start, &stopAt);
}
CommandResult RunCommands::goBreak(std::uint32_t start) { return startRun(code::kGoBreak, start, nullptr); }

CommandResult RunCommands::step(std::int32_t count) {
    m_.begin(code::kStep);
    m_.putHex(static_cast<std::uint32_t>(count), 4);
    const CommandResult state = m_.exchange();
    if (state.ok()) {
        m_.hooks.traceDiscarded();
        // The reply's four digits are taken and dropped; the caller gets only the state.
        m_.takeHex(4);
        m_.state[MonitorState::RegistersValid] = 0;
    }
    return state;
}

CommandResult RunCommands::runStateLow(RunStateLow& out) {
    m_.begin(code::kRunState);
    const CommandResult state = m_.exchange();
    if (!state.ok()) return state;
    out.status = m_.takeInt(1);
    // Bit 0 alone decides: a status of 5 means stopped, 4 means running.
    out.runState = (out.status & 1) ? kRunStopped : kRunRunning;
    return state;
}

CommandResult RunCommands::runStateHigh(RunStateHigh& out) {
    auto& s = m_.state;
    // The old flags must be read before the reply is decoded, because the code below overwrites
    // both and the events depend on the change.
    const std::int32_t hadTrace = s[MonitorState::TraceAvailable];
    const std::int32_t hadPassed = s[MonitorState::TracePassed];
    m_.begin(code::kRunState);
    const CommandResult state = m_.exchange();
    if (!state.ok()) return state;
    for (auto& digit : out.status) digit = m_.takeInt(1);
    out.pc = m_.takeHex(6);
    std::int32_t& a = out.status[0];
    // Bit 2 marks a stopped target. Bit 1 is then forced on, so the trace is queried after a stop
    // whatever the monitor said: a digit of 4 becomes 6, and the caller sees the 6 in
    // out.status[0].
    if (a & 4) {
        out.runState = kRunStopped;
        a |= 2;
    } else {
        out.runState = kRunRunning;
    }
    s[MonitorState::TracePassed] = a & 1;
    bool traceRead = false;
    if (a & 2) {
        std::int32_t first = 0;
        std::int32_t last = 0;
        if (trace_.cycles(first, last).ok()) {
            traceRead = true;
            s[MonitorState::TraceAvailable] = 1;
            TraceMode mode;
            const CommandResult modeState = trace_.traceMode(mode, '1');
            // The first cycle is adjusted only when mode a and b are both '0' and the passed flag
            // is set. With d at 16383, a first of -20000 is raised to -16384; with d at 32767, a
            // range of -5 to 100 becomes 0 to 100.
            if (modeState.ok() && mode.a == '0' && mode.b == '0' &&
                s[MonitorState::TracePassed] == 1) {
                if (mode.d == 16383) first = std::max(first, -16384);
                if (mode.d == 32767 && first < 0 && last >= 0) first = 0;
            }
            s[MonitorState::FirstCycle] = first;
            s[MonitorState::LastCycle] = last;
            // Kind A needs only a good trace mode reply. Other kinds also need mode a at '0' and a
            // write condition whose a is '1', or whose a and b are both '0'; a failed query gives
            // 0.
            if (m_.config.isKindA()) {
                s[MonitorState::TraceDisassemblable] = modeState.ok() ? 1 : 0;
            } else {
                TraceWriteCondition condition;
                const CommandResult conditionState = trace_.writeCondition(condition, '1');
                s[MonitorState::TraceDisassemblable] =
                    (modeState.ok() && conditionState.ok() && mode.a == '0' &&
                     (condition.a == '1' || (condition.a == '0' && condition.b == '0')))
                        ? 1
                        : 0;
            }
        }
    }
    // Reached with no trace reported as well as with a failed cycles query; either way the table
    // must not keep the range of an earlier trace.
    if (!traceRead) {
        for (auto w : {MonitorState::TraceAvailable, MonitorState::FirstCycle,
                       MonitorState::LastCycle, MonitorState::TraceDisassemblable})
            s[w] = 0;
    }
    if (hadPassed == 0 && s[MonitorState::TracePassed] == 1) m_.hooks.raiseEvent(kEventTracePassed);
    if (hadTrace == 0 && s[MonitorState::TraceAvailable] == 1)
        m_.hooks.raiseEvent(kEventTraceAvailable);
    // Failed trace queries do not fail the call: the run state itself was read, and the table
    // shows what is missing.
    return kAnsweredOk;
}

CommandResult RunCommands::stopLow(std::int32_t& cause, std::uint32_t& pc, RunStateLow& out) {
    m_.begin(code::kStop);
    const CommandResult state = m_.exchange();
    if (!state.ok()) return state;
    cause = m_.takeInt(1);
    pc = m_.takeHex(6);
    // cause and pc are already set here, so they hold the stop reply even if this second command
    // fails and its state is returned.
    return runStateLow(out);
}

CommandResult RunCommands::stopHigh(std::array<std::int32_t, 9>& status, std::uint32_t& pc,
                                    RunStateHigh& out) {
    m_.begin(code::kStop);
    const CommandResult state = m_.exchange();
    if (!state.ok()) return state;
    // The stop reply has nine status digits before the address, where the run-state reply has
    // four.
    for (auto& digit : status) digit = m_.takeInt(1);
    pc = m_.takeHex(6);
    return runStateHigh(out);
}

// Serves commands without arguments or reply fields. The flag tells whether success makes the
// host's register copy stale.
CommandResult RunCommands::simple(std::uint16_t command, bool invalidatesRegisters) {
    m_.begin(command);
    const CommandResult state = m_.exchange();
    if (state.ok() && invalidatesRegisters) m_.state[MonitorState::RegistersValid] = 0;
    return state;
}

CommandResult RunCommands::reset() {
    const CommandResult state = simple(code::kReset, true);
    if (state.ok()) {
        m_.hooks.traceDiscarded();
        // The 20 ms pause comes before the caller can send its next command; a failed reset
        // returns at once.
        m_.protocol.waitMsec(20);
    }
    return state;
}
CommandResult RunCommands::clear() { return simple(code::kClear, true); }
CommandResult RunCommands::mapClear() { return simple(code::kMapClear, true); }

CommandResult RunCommands::softwareBreak(char operation, std::uint32_t address) {
    m_.begin(code::kSoftwareBreak);
    m_.put(operation);
    m_.putHex(address, 6);
    return m_.exchange();
}

CommandResult RunCommands::clearBreaks() { return simple(code::kClearBreaks, false); }

CommandResult RunCommands::breakModeLow(std::int32_t& mode, char rw) {
    m_.begin(code::kBreakMode);
    if (!MonitorContext::reads(rw)) m_.putHex(static_cast<std::uint32_t>(mode), 1);
    const CommandResult state = m_.exchange();
    if (state.ok() && MonitorContext::reads(rw)) mode = m_.takeInt(1);
    return state;
}

CommandResult RunCommands::breakModeHigh(std::int32_t& mode, std::int32_t& value, char rw) {
    m_.begin(code::kBreakMode);
    if (!MonitorContext::reads(rw)) {
        m_.putHex(static_cast<std::uint32_t>(mode), 1);
        // The value travels only when bit 1 of mode is set: modes 2 and 3 carry it, 0 and 1 do
        // not. The read side tests the same bit and gives 0 when there is no value, so both must
        // change together.
        if (mode & 2) m_.putHex(static_cast<std::uint32_t>(value), 2);
        return m_.exchange();
    }
    const CommandResult state = m_.exchange();
    if (!state.ok()) return state;
    mode = m_.takeInt(1);
    value = (mode & 2) ? m_.takeInt(2) : 0;
    return state;
}

// Reply and request use the same field order and widths: 6, 4 and 4 digits, two characters, 2
// digits. On a failed read hb keeps its values.
CommandResult RunCommands::hardwareBreak(HardwareBreak& hb, char rw) {
    m_.begin(code::kHardwareBreak);
    if (!MonitorContext::reads(rw)) {
        m_.putHex(hb.address, 6);
        m_.putHex(static_cast<std::uint32_t>(hb.a), 4);
        m_.putHex(static_cast<std::uint32_t>(hb.b), 4);
        m_.put(hb.c1);
        m_.put(hb.c2);
        m_.putHex(static_cast<std::uint32_t>(hb.d), 2);
        return m_.exchange();
    }
    const CommandResult state = m_.exchange();
    if (!state.ok()) return state;
    hb.address = m_.takeHex(6);
    hb.a = m_.takeInt(4);
    hb.b = m_.takeInt(4);
    hb.c1 = m_.take();
    hb.c2 = m_.take();
    hb.d = m_.takeInt(2);
    return state;
}

}  // namespace qel::core::monitor
