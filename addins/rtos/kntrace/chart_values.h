// Giving a time chart the grid time and zoom rates the value dialog edits:
// the grid time goes through the core's time conversion, and is kept as it
// was when the core cannot convert it.
#pragma once

#include "addins/rtos/kntrace/time_chart.h"
#include "addins/rtos/kntrace/trace_dialog_data.h"
#include "addins/rtos/library/core_functions.h"

namespace qel::rtos {

void applyChartValues(TimeChart& chart, const RtosCoreFunctions* core, const TraceValues& values);

}  // namespace qel::rtos
