// Run control and breakpoint commands.
#pragma once

#include "core/target/monitor/monitor_context.h"
#include "core/target/monitor/commands/trace_commands.h"

#include <array>

namespace qel::core::monitor {

// Run state from the short reply form. runState is not sent by the monitor but derived from bit 0
// of status.
struct RunStateLow {
    std::int32_t runState = 0;
    std::int32_t status = 0;
};

// Run state from the long reply form, with runState derived from bit 2 of the first digit. The
// struct is filled only if the command succeeds.
struct RunStateHigh {
    std::int32_t runState = 0;
    // The first digit is not always as received: for a stopped target bit 1 is added.
    std::array<std::int32_t, 4> status{};  // a, b, c, d
    std::uint32_t pc = 0;
};

// Serves as input for a write and as output for a read, so a read overwrites every field.
struct HardwareBreak {
    std::uint32_t address = 0;
    std::int32_t a = 0;
    std::int32_t b = 0;
    char c1 = '0';
    char c2 = '0';
    std::int32_t d = 0;
};

// Holds references to the context and the trace commands, so both must outlive this object.
class RunCommands {
public:
    RunCommands(MonitorContext& context, TraceCommands& trace) : m_(context), trace_(trace) {}

    CommandResult go(std::uint32_t start);                                    // "30"
    CommandResult goProgramBreak(std::uint32_t start, std::uint32_t stopAt);  // "32"
    CommandResult goBreak(std::uint32_t start);                               // "33"
    // Leaves the run state unread; ask for it separately after a step.
    CommandResult step(std::int32_t count);                                   // "38"
    CommandResult runStateLow(RunStateLow& out);                              // "34"
    CommandResult runStateHigh(RunStateHigh& out);                            // "34"
    CommandResult stopLow(std::int32_t& cause, std::uint32_t& pc, RunStateLow& out);  // "35"
    // status comes from the stop reply itself, while out is filled by the run-state command that
    // follows.
    CommandResult stopHigh(std::array<std::int32_t, 9>& status, std::uint32_t& pc, RunStateHigh& out);
    CommandResult reset();                                                    // "07"
    CommandResult clear();                                                    // "08"
    CommandResult mapClear();                                                 // "09"

    CommandResult softwareBreak(char operation, std::uint32_t address);  // "20"
    CommandResult clearBreaks();                                         // "21"
    CommandResult breakModeLow(std::int32_t& mode, char rw);             // "2B"
    // value counts only when bit 1 of mode is set.
    CommandResult breakModeHigh(std::int32_t& mode, std::int32_t& value, char rw);
    CommandResult hardwareBreak(HardwareBreak& hb, char rw);             // "2C"

private:
    // Pass null as stopAt for a start without a stop address.
    CommandResult startRun(std::uint16_t code, std::uint32_t start, const std::uint32_t* stopAt);
    CommandResult simple(std::uint16_t code, bool invalidatesRegisters);

    MonitorContext& m_;
    // Used by runStateHigh to read the cycle range, mode and write condition.
    TraceCommands& trace_;
};

}  // namespace qel::core::monitor
