// What the kernel analysis view reads of the kernel trace's analysis: the
// statistics rows, the service calls between the marks, the item list and
// the markers, the texts of contexts, times and calls, and the operations
// the view asks for (moving the indicator, the pick-up filter). The kernel
// trace implements it and registers its one instance.
#pragma once

#include "addins/rtos/kntrace/analysis_records.h"
#include "addins/rtos/kntrace/trace_dialog_data.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qel::rtos {

inline constexpr std::size_t kStartMarker = 0;
inline constexpr std::size_t kEndMarker = 1;
inline constexpr std::size_t kIndicator = 2;

// The decoder's texts of one traced call.
struct CallTexts {
    std::string name;
    std::vector<std::string> parameters;
    std::vector<std::string> returns;
    std::string time;
};

class KernelAnalysisResults {
public:
    virtual ~KernelAnalysisResults() = default;

    virtual bool HasResults() const = 0;
    // Mode 0: the contexts in display order and their statistics (none for
    // a context not counted).
    virtual const std::vector<TraceContext>& RunTimeRows() const = 0;
    virtual RunStatistics* FindRunStatistics(const TraceContext& context) = 0;
    // Mode 1: one record per task.
    virtual const std::vector<LatencyStatistics*>& ReadyRunRows() = 0;
    // Mode 2: the calls between the marks, narrowed by the pick-up filter.
    virtual const std::vector<const SystemCallRecord*>& SystemCallRows() const = 0;
    virtual const AnalysisItemList& Items() const = 0;
    virtual double MarkerTime(int marker) const = 0;
    // Moves marker 2 (the indicator) and tells the other views (1305).
    virtual void PlaceIndicator(ItemPosition position) = 0;

    virtual void SetPickUpCriteria(const SystemCallCriteria& criteria) = 0;
    virtual void ClearPickUp() = 0;
    virtual void BuildPickUpList() = 0;

    // "(name)" texts of a task and of an interrupt handler, and the
    // handler's address text.
    virtual std::string TaskNameText(std::uint32_t task) const = 0;
    virtual std::string HandlerNameText(std::uint32_t vector) const = 0;
    virtual std::string HandlerAddressText(std::uint32_t vector) const = 0;
    // The core's trace time text of a time in trace cycles.
    virtual std::string TimeText(double cycles) const = 0;
    virtual CallTexts DecodeCall(const SystemCallRecord& call) const = 0;
    // An interrupt handler outside the kernel's interrupt management.
    virtual bool IsNonKernelHandler(const TraceContext& context) const = 0;
    // The RUN colour (0x00BBGGRR), also the bars' and scale's.
    virtual std::uint32_t RunColour() const = 0;
};

// The kernel trace's results; null while there is no kernel trace.
KernelAnalysisResults* kernelAnalysisResults();
void setKernelAnalysisResults(KernelAnalysisResults* results);

}  // namespace qel::rtos
