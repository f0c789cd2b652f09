/*
 * Keeps three markers on the item list and selects service calls by the user's conditions. The end
 * of a drag and a search hit both go through PlaceMarker, which puts the start and end marks in
 * time order and then snaps the markers. The pick-up list is not updated by a move, so
 * BuildPickUpList must run again after the marks or conditions change.
 */
#include "addins/rtos/kntrace/trace_markers.h"

#include <utility>

namespace qel::rtos {

namespace {

// The word is widened to 64 bits, so 0xFFFFFFFF becomes 4294967295 and cannot equal a negative
// lookup result.
bool anyCode(const std::vector<std::string>& names, std::uint32_t word, std::int64_t (*codeOf)(const std::string&)) {
    for (const std::string& n : names)
        if (codeOf(n) == static_cast<std::int64_t>(word)) return true;
    return false;
}

}  // namespace

// Every condition that is set must hold. Word 0 is compared with the function codes, 1 to 4 with
// the inputs, 5 with the error codes and 6 to 8 with the outputs. A condition on an unused
// parameter refuses the call; a used input or output whose word is absent passes, but an absent
// word 0 or 5 refuses.
int MatchSystemCall(const SystemCallRecord& r, const SystemCallCriteria& c, const CallDecoding& d) {
    ServiceCallRecord row;
    if (!LookUpServiceCall(r, d, row)) return 0;
    if (c.nameFlag == 1 && (!r.hasWord(0) || !anyCode(c.names, r.words[0], &ServiceCallCodeByName))) return 0;
    for (std::size_t k = 0; k < 4; ++k) {
        if (c.inputFlags[k] != 1) continue;
        if (!row.inputs[k].used()) return 0;
        if (r.hasWord(k + 1) && r.words[k + 1] != c.inputValues[k]) return 0;
    }
    if (c.errorFlag == 1) {
        if (!row.returned.used()) return 0;
        if (!r.hasWord(5) || !anyCode(c.errorNames, r.words[5], &ErrorCodeByName)) return 0;
    }
    for (std::size_t k = 0; k < 3; ++k) {
        if (c.outputFlags[k] != 1) continue;
        if (!row.outputs[k].used()) return 0;
        if (r.hasWord(k + 6) && r.words[k + 6] != c.outputValues[k]) return 0;
    }
    return 1;
}

bool TraceMarkers::PlaceMarker(const AnalysisItemList& items, std::size_t i, ItemPosition p) {
    if (items.empty() || !p || *p >= items.size()) return false;
    markers_[i].position = p;
    markers_[i].time = ItemTime(items.ItemAt(p));
    TraceMarker& start = markers_[kStartMark];
    TraceMarker& end = markers_[kEndMark];
    // The exchange waits while marker i is dragged, so the marks do not trade places in mid-drag.
    if (!markers_[i].dragging && start.position && end.position && start.time > end.time) {
        std::swap(start.time, end.time);
        std::swap(start.position, end.position);
    }
    snap(items);
    return !markers_[i].dragging;
}

bool TraceMarkers::EndMarkerDrag(const AnalysisItemList& items, std::size_t i) {
    // Cleared first, so that PlaceMarker may exchange the marks and return true.
    markers_[i].dragging = false;
    return PlaceMarker(items, i, markers_[i].position);
}

// With times 5, 7, 7, 9 a start mark on item 2 goes back to 1 and an end mark on item 1 goes on to
// 2, so the marked range takes in both items of time 7.
void TraceMarkers::snap(const AnalysisItemList& items) {
    if (TraceMarker& start = markers_[kStartMark]; start.position) {
        while (*start.position > 0 && ItemTime(items.ItemAt(*start.position - 1)) == start.time) --*start.position;
    }
    for (std::size_t i : {kEndMark, kIndicator}) {
        TraceMarker& m = markers_[i];
        if (!m.position) continue;
        while (*m.position + 1 < items.size() && ItemTime(items.ItemAt(*m.position + 1)) == m.time) ++*m.position;
    }
}

void TraceMarkers::BuildPickUpList(const AnalysisItemList& items, const CallDecoding& d) {
    picked_.clear();
    if (items.empty()) return;
    // A mark that is not set stands for its end of the list.
    const std::size_t from = markers_[kStartMark].position.value_or(0);
    const std::size_t to = markers_[kEndMark].position.value_or(items.size() - 1);
    for (std::size_t k = from; k <= to && k < items.size(); ++k) {
        const AnalysisItem item = items.ItemAt(k);
        if (item.kind != kSystemCallItem) continue;
        // The list keeps pointers, not copies, so the records must outlive it.
        if (!pickUp_ || MatchSystemCall(*item.call, criteria_, d)) picked_.push_back(item.call);
    }
}

bool TraceMarkers::SearchSystemCall(const AnalysisItemList& items, bool backward, const SystemCallCriteria& c,
                                    const CallDecoding& d) {
    ItemPosition p = markers_[kIndicator].position;
    if (items.empty() || !p) return false;
    // Steps off the indicator's own item first, or the search could find that same call again.
    backward ? items.PreviousItem(p) : items.NextItem(p);
    while (p) {
        const ItemPosition at = p;
        const AnalysisItem item = backward ? items.PreviousItem(p) : items.NextItem(p);
        if (item.kind == kSystemCallItem && MatchSystemCall(*item.call, c, d)) {
            PlaceMarker(items, kIndicator, at);
            return true;
        }
    }
    return false;
}

}  // namespace qel::rtos
