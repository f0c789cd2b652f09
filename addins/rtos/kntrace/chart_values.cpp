/*
 * Applies edited trace values to a time chart in two independent steps, first the grid time and
 * then the two zoom rates.
 */
#include "addins/rtos/kntrace/chart_values.h"

namespace qel::rtos {

void applyChartValues(TimeChart& chart, const RtosCoreFunctions* core, const TraceValues& values) {
    // Used only if the conversion returns 1; without a core or its function, the rates are still
    // set.
    double grid = 0.0;
    if (core && core->IN2_reverse_convert_time &&
        core->IN2_reverse_convert_time(&grid, static_cast<std::uint32_t>(values.hours),
                                       static_cast<std::uint32_t>(values.minutes),
                                       static_cast<std::uint32_t>(values.seconds),
                                       static_cast<std::uint32_t>(values.milliseconds),
                                       static_cast<std::uint32_t>(values.microseconds), 0) == 1) {
        chart.setGridTime(grid);
    }
    chart.setRates(values.expand, values.reduce);
}

}  // namespace qel::rtos
