// Run control and breakpoint commands.
#pragma once

#include "core/target/monitor/monitor_context.h"
#include "core/target/monitor/commands/trace_commands.h"

#include <array>

namespace qel::core::monitor {

struct RunStateLow {
    std::int32_t runState = 0;
    std::int32_t status = 0;
};

struct RunStateHigh {
    std::int32_t runState = 0;
    std::array<std::int32_t, 4> status{};  // a, b, c, d
    std::uint32_t pc = 0;
};

struct HardwareBreak {
    std::uint32_t address = 0;
    std::int32_t a = 0;
    std::int32_t b = 0;
    char c1 = '0';
    char c2 = '0';
    std::int32_t d = 0;
};

class RunCommands {
public:
    RunCommands(MonitorContext& context, TraceCommands& trace) : m_(context), trace_(trace) {}

    char go(std::uint32_t start);                                    // "30"
    char goProgramBreak(std::uint32_t start, std::uint32_t stopAt);  // "32"
    char goBreak(std::uint32_t start);                               // "33"
    char step(std::int32_t count);                                   // "38"
    char runStateLow(RunStateLow& out);                              // "34"
    char runStateHigh(RunStateHigh& out);                            // "34"
    char stopLow(std::int32_t& cause, std::uint32_t& pc, RunStateLow& out);  // "35"
    char stopHigh(std::array<std::int32_t, 9>& status, std::uint32_t& pc, RunStateHigh& out);
    char reset();                                                    // "07"
    char clear();                                                    // "08"
    char mapClear();                                                 // "09"

    char softwareBreak(char operation, std::uint32_t address);  // "20"
    char clearBreaks();                                         // "21"
    char breakModeLow(std::int32_t& mode, char rw);             // "2B"
    char breakModeHigh(std::int32_t& mode, std::int32_t& value, char rw);
    char hardwareBreak(HardwareBreak& hb, char rw);             // "2C"

private:
    char startRun(std::uint16_t code, std::uint32_t start, const std::uint32_t* stopAt);
    char simple(std::uint16_t code, bool invalidatesRegisters);

    MonitorContext& m_;
    TraceCommands& trace_;
};

}  // namespace qel::core::monitor
