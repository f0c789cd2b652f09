// How long each context ran between the marks and how long each task waited
// from becoming ready until it ran.
#pragma once

#include "addins/rtos/kntrace/analysis_records.h"
#include "addins/rtos/kntrace/trace_markers.h"

#include <vector>

namespace qel::rtos {

// Empty when the marks are not both set or lie at the same time.
std::vector<RunStatistics> ComputeRunStatistics(const AnalysisItemList& items, const TraceMarkers& marks);
// One record per task (not idle) of the context list, in its order.
std::vector<LatencyStatistics> ComputeReadyToRunStatistics(const AnalysisItemList& items, const TraceMarkers& marks,
                                                           const std::vector<TraceContext>& contexts);

}  // namespace qel::rtos
