// What the kernel trace window and the kernel analysis window share beyond
// the analysis itself: the trace colours, the three marks, the run-time and
// ready-to-run statistics between the marks, the pick-up list, the row
// order kept in the profile, and the texts of contexts, times and calls.
// One per process; it hooks itself into the analysis's passes, resets and
// clears, and is the results the analysis view reads.
#pragma once

#include "addins/rtos/kntrace/analysis_results.h"
#include "addins/rtos/kntrace/kernel_trace_analysis.h"
#include "addins/rtos/kntrace/trace_display_settings.h"
#include "addins/rtos/kntrace/trace_markers.h"

#include <cstddef>
#include <vector>

namespace qel::rtos {

class KernelTraceResults final : public KernelAnalysisResults {
public:
    explicit KernelTraceResults(KernelTraceAnalysis& analysis);

    // Takes over the analysis's pass, reset and clear hooks (the row order
    // after a pass; the marks, statistics and pick-up list on a reset).
    void hook();
    void setProfile(TraceProfile profile) { profile_ = std::move(profile); }
    const TraceProfile& profile() const { return profile_; }

    KernelTraceAnalysis& analysis() { return analysis_; }
    KernelTraceColors& colors() { return colors_; }
    const KernelTraceColors& colors() const { return colors_; }
    TraceMarkers& markers() { return markers_; }
    const TraceMarkers& markers() const { return markers_; }
    const std::vector<RunStatistics>& runStatistics() const { return run_; }
    const std::vector<LatencyStatistics>& latencyStatistics() const { return latency_; }
    // The texts' sources: the core, the kernel's symbols and the decoding
    // of calls for the loaded kernel (read once per pass).
    TraceTexts texts() const;

    // Marker i onto the item at p; unless it is being dragged, the
    // statistics follow a start or end mark and the views other than the
    // sender hear of it (1305).
    void PlaceMarker(const void* sender, std::size_t i, ItemPosition p);
    void EndMarkerDrag(const void* sender, std::size_t i);
    // The indicator to the next (previous) matching call; 1 when it moved.
    int SearchSystemCall(bool backward, const SystemCallCriteria& criteria);

    void LoadColors() { LoadKernelTraceColors(colors_, profile_); }
    void SaveColors() const { SaveKernelTraceColors(colors_, profile_); }
    void MoveContext(long long from, long long to);
    void ToggleContextVisible(long long index);
    void InitContextOrder();

    // KernelAnalysisResults
    bool HasResults() const override { return analysis_.IsKernelTraceAnalysed() != 0; }
    const std::vector<TraceContext>& RunTimeRows() const override { return analysis_.analysis().contexts(); }
    RunStatistics* FindRunStatistics(const TraceContext& context) override;
    const std::vector<LatencyStatistics*>& ReadyRunRows() override { return latencyRows_; }
    const std::vector<const SystemCallRecord*>& SystemCallRows() const override { return markers_.pickUpList(); }
    const AnalysisItemList& Items() const override { return analysis_.analysis().items(); }
    double MarkerTime(int marker) const override;
    void PlaceIndicator(ItemPosition position) override { PlaceMarker(nullptr, kIndicator, position); }
    void SetPickUpCriteria(const SystemCallCriteria& criteria) override { markers_.SetPickUpCriteria(criteria); }
    void ClearPickUp() override { markers_.ClearPickUp(); }
    void BuildPickUpList() override { markers_.BuildPickUpList(Items(), decoding_); }
    std::string TaskNameText(std::uint32_t task) const override;
    std::string HandlerNameText(std::uint32_t vector) const override;
    std::string HandlerAddressText(std::uint32_t vector) const override;
    std::string TimeText(double cycles) const override;
    CallTexts DecodeCall(const SystemCallRecord& call) const override;
    bool IsNonKernelHandler(const TraceContext& context) const override;
    std::uint32_t RunColour() const override { return colors_[COLOR_RUN]; }

private:
    void computeStatistics();
    void clearResults();
    void notify(const void* sender);

    KernelTraceAnalysis& analysis_;
    TraceProfile profile_;
    KernelTraceColors colors_ = defaultKernelTraceColors();
    TraceMarkers markers_;
    std::vector<RunStatistics> run_;
    std::vector<LatencyStatistics> latency_;
    std::vector<LatencyStatistics*> latencyRows_;
    CallDecoding decoding_;
};

KernelTraceResults& kernelTraceResults();

}  // namespace qel::rtos
