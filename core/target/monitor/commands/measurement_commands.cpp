/*
 * Builds the performance-measurement commands and unpacks their replies. Each method begins a
 * command on the shared MonitorContext, puts its parameters, calls exchange and, only if that
 * succeeds, takes the reply fields in the order they arrive. Puts and takes are positional, so
 * changing their order changes their meaning. On a failed exchange the caller's output arguments
 * keep their old values.
 */
#include "core/target/monitor/commands/measurement_commands.h"

#include "core/target/monitor/commands/monitor_command_codes.h"

namespace qel::core::monitor {

// The high part must be taken first. The result is at most 2^40 - 1, which a double holds exactly;
// high 1 and low 2 give 258.
double MeasurementCommands::takeValue() {
    const double high = m_.takeHex(8);
    const double low = m_.takeHex(2);
    return high * 256.0 + low;
}

CommandResult MeasurementCommands::mode(char& m, char& c, char rw) {
    m_.begin(code::kPerfMode);
    if (!MonitorContext::reads(rw)) {
        m_.put(m);
        // The second character travels only with mode "1", in both directions; on a read with
        // another mode, c stays unchanged.
        if (m == '1') m_.put(c);
        return m_.exchange();
    }
    const CommandResult state = m_.exchange();
    if (state.ok()) {
        m = m_.take();
        if (m == '1') c = m_.take();
    }
    return state;
}

CommandResult MeasurementCommands::event(char selector, MeasurementEvent& e, char rw) {
    m_.begin(code::kPerfEvent);
    m_.put(selector);
    if (!MonitorContext::reads(rw)) {
        m_.put(e.a);
        // Fields b and c follow only when a is "0", and d only when b is "0" too; the read below
        // takes them under the same conditions.
        if (e.a == '0') {
            m_.put(e.b);
            m_.put(e.c);
            if (e.b == '0') m_.put(e.d);
            // This closing character is derived from b, "0" for b "1" and otherwise "1", and has
            // no counterpart in the read.
            m_.put(e.b == '1' ? '0' : '1');
        }
        return m_.exchange();
    }
    const CommandResult state = m_.exchange();
    if (!state.ok()) return state;
    e.a = m_.take();
    if (e.a == '0') {
        e.b = m_.take();
        e.c = m_.take();
        if (e.b == '0') e.d = m_.take();
    }
    return state;
}

CommandResult MeasurementCommands::start() {
    m_.begin(code::kPerfStart);
    return m_.exchange();
}

CommandResult MeasurementCommands::count(char selector, std::int32_t& result) {
    m_.begin(code::kPerfCount);
    m_.put(selector);
    const CommandResult state = m_.exchange();
    if (state.ok()) result = m_.takeInt(4);
    return state;
}

CommandResult MeasurementCommands::data(char selector, std::int32_t first, std::span<double> values) {
    m_.begin(code::kPerfData);
    m_.put(selector);
    m_.put('1');
    m_.putHex(static_cast<std::uint32_t>(first), 4);
    m_.putHex(static_cast<std::uint32_t>(values.size()), 4);
    const CommandResult state = m_.exchange();
    if (!state.ok()) return state;
    // Each element uses up ten reply characters, eight high and two low, so the span's size fixes
    // how much of the reply is read.
    for (double& value : values) value = takeValue();
    return state;
}

CommandResult MeasurementCommands::measuredTime(double& value) {
    m_.begin(code::kMeasuredTime);
    const CommandResult state = m_.exchange();
    if (state.ok()) value = takeValue();
    return state;
}

CommandResult MeasurementCommands::periods(char selector, std::array<double, 3>& values,
                                           std::uint32_t& count) {
    m_.begin(code::kMeasuredPeriods);
    m_.put(selector);
    const CommandResult state = m_.exchange();
    if (!state.ok()) return state;
    for (double& value : values) value = takeValue();
    // The count follows the three values, so it can be taken only after the loop.
    count = m_.takeHex(8);
    return state;
}

CommandResult MeasurementCommands::clear(char selector) {
    m_.begin(code::kMeasureClear);
    // Selector "4" is expressed by leaving the parameter out.
    if (selector != '4') m_.put(selector);
    return m_.exchange();
}

}  // namespace qel::core::monitor
