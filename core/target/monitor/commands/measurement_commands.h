// Performance-measurement commands.
#pragma once

#include "core/target/monitor/monitor_context.h"

#include <array>
#include <span>

namespace qel::core::monitor {

struct MeasurementEvent {
    char a = '0';
    char b = '0';
    char c = '0';
    char d = '0';
};

class MeasurementCommands {
public:
    explicit MeasurementCommands(MonitorContext& context) : m_(context) {}

    CommandResult mode(char& m, char& c, char rw);                                 // "80"
    CommandResult event(char selector, MeasurementEvent& event, char rw);          // "81"
    CommandResult start();                                                         // "82"
    CommandResult count(char selector, std::int32_t& result);                      // "84"
    // "85": one value per element of `values`.
    CommandResult data(char selector, std::int32_t first, std::span<double> values);
    CommandResult measuredTime(double& value);                                     // "A0"
    CommandResult periods(char selector, std::array<double, 3>& values, std::uint32_t& count);  // "A1"
    CommandResult clear(char selector);                                            // "A2"

private:
    // A measured value travels as h8 high part and h2 low part.
    double takeValue();

    MonitorContext& m_;
};

}  // namespace qel::core::monitor
