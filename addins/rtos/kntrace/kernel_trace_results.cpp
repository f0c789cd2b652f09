/*
 * Keeps the results derived from the analysis: statistics, marks, pick-up list and call decoding.
 * The hooks refresh the decoding and row order after each pass and empty the derived data on a
 * reset or clear. Moving a start or end mark recomputes the statistics and the pick-up list, then
 * notifies the views. The text methods pass the analysis's current symbols and core to the shared
 * formatting functions.
 */
#include "addins/rtos/kntrace/kernel_trace_results.h"

#include "addins/rtos/kntrace/trace_statistics.h"

namespace qel::rtos {

KernelTraceResults& kernelTraceResults() {
    // The argument constructs the analysis first, so it is destroyed after these results and the
    // reference held here stays valid until then.
    static KernelTraceResults results(kernelTraceAnalysis());
    return results;
}

KernelTraceResults::KernelTraceResults(KernelTraceAnalysis& analysis) : analysis_(analysis) {}

void KernelTraceResults::hook() {
    analysis_.afterPass = [this] {
        decoding_ = loadedCallDecoding(analysis_.core(), analysis_.analysis().symbols());
        LoadContextOrder(analysis_.analysis().contexts(), profile_);
    };
    analysis_.onReset = [this] {
        // Only a reset puts the marks back as well; a clear leaves them where they are.
        markers_.ResetMarkers();
        clearResults();
    };
    analysis_.onClear = [this] { clearResults(); };
}

// latencyRows_ points into latency_, so both are emptied together and no row outlives its element.
void KernelTraceResults::clearResults() {
    run_.clear();
    latency_.clear();
    latencyRows_.clear();
    markers_.clearPickUpList();
}

void KernelTraceResults::notify(const void* sender) { analysis_.notifyChanged(sender); }

TraceTexts KernelTraceResults::texts() const {
    return {analysis_.core(), &analysis_.analysis().symbols(), decoding_};
}

void KernelTraceResults::computeStatistics() {
    run_ = ComputeRunStatistics(Items(), markers_);
    latency_ = ComputeReadyToRunStatistics(Items(), markers_, analysis_.analysis().contexts());
    // The row pointers are rebuilt only once latency_ is complete, because assigning the new
    // vector invalidates those into the old one.
    latencyRows_.clear();
    for (LatencyStatistics& s : latency_) latencyRows_.push_back(&s);
    BuildPickUpList();
}

void KernelTraceResults::PlaceMarker(const void* sender, std::size_t i, ItemPosition p) {
    if (!markers_.PlaceMarker(Items(), i, p)) return;
    // The statistics cover the span between the start and end marks, so moving the indicator only
    // notifies the views.
    if (i == kStartMark || i == kEndMark) computeStatistics();
    notify(sender);
}

void KernelTraceResults::EndMarkerDrag(const void* sender, std::size_t i) {
    // Ending a drag that never began would otherwise recompute and notify for nothing.
    if (!markers_.IsMarkerDragging(i)) return;
    if (!markers_.EndMarkerDrag(Items(), i)) return;
    if (i == kStartMark || i == kEndMark) computeStatistics();
    notify(sender);
}

int KernelTraceResults::SearchSystemCall(bool backward, const SystemCallCriteria& criteria) {
    if (!markers_.SearchSystemCall(Items(), backward, criteria, decoding_)) return 0;
    notify(nullptr);
    return 1;
}

void KernelTraceResults::MoveContext(long long from, long long to) {
    // The qualified name selects the free function; unqualified, the call would find this member
    // instead.
    qel::rtos::MoveContext(analysis_.analysis().contexts(), from, to, true, profile_);
}

void KernelTraceResults::ToggleContextVisible(long long index) {
    qel::rtos::ToggleContextVisible(analysis_.analysis().contexts(), index, profile_);
}

void KernelTraceResults::InitContextOrder() { qel::rtos::InitContextOrder(analysis_.analysis(), profile_); }

// The pointer leads into run_ and holds only until the statistics are next computed or cleared.
RunStatistics* KernelTraceResults::FindRunStatistics(const TraceContext& context) {
    for (RunStatistics& s : run_)
        if (s.context == context) return &s;
    return nullptr;
}

double KernelTraceResults::MarkerTime(int marker) const {
    // The negative check must come before the cast to size_t, which would turn -1 into a huge
    // index.
    if (marker < 0 || marker > static_cast<int>(kIndicator)) return 0.0;
    return markers_.marker(static_cast<std::size_t>(marker)).time;
}

std::string KernelTraceResults::TaskNameText(std::uint32_t task) const {
    std::string text;
    TaskEntryText(analysis_.analysis().symbols(), task, text);
    return text;
}

std::string KernelTraceResults::HandlerNameText(std::uint32_t vector) const {
    std::string name;
    std::string address;
    VectorHandlerText(analysis_.core(), analysis_.analysis().symbols(), vector, name, address);
    return name;
}

std::string KernelTraceResults::HandlerAddressText(std::uint32_t vector) const {
    std::string name;
    std::string address;
    VectorHandlerText(analysis_.core(), analysis_.analysis().symbols(), vector, name, address);
    return address;
}

std::string KernelTraceResults::TimeText(double cycles) const {
    std::string text;
    AppendTraceTime(analysis_.core(), cycles, text);
    return text;
}

CallTexts KernelTraceResults::DecodeCall(const SystemCallRecord& call) const {
    CallTexts texts;
    texts.name = ServiceCallName(call, decoding_);
    InputParameterLines(texts.parameters, call, decoding_);
    ReturnParameterLines(texts.returns, call, decoding_);
    // A call without an owning segment has no known time, and its time text stays empty.
    if (call.owningSegment) texts.time = TimeText(call.owningSegment->begin);
    return texts;
}

bool KernelTraceResults::IsNonKernelHandler(const TraceContext& context) const {
    return analysis_.analysis().IsNonKernelHandler(context) != 0;
}

}  // namespace qel::rtos
