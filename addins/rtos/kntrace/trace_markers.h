// The start mark, end mark and indicator on the analysed items, where each
// comes to rest among items of the same time, and the service calls between
// the marks that match the user's conditions.
#pragma once

#include "addins/rtos/kntrace/analysis_records.h"
#include "addins/rtos/kntrace/analysis_results.h"
#include "addins/rtos/kntrace/kernel_trace_texts.h"
#include "addins/rtos/kntrace/trace_dialog_data.h"

#include <array>
#include <vector>

namespace qel::rtos {

inline constexpr std::size_t kStartMark = 0;
inline constexpr std::size_t kEndMark = 1;
// The indicator is analysis_results.h's kIndicator (2).

// A marker is set when it has a position; its time is that item's.
struct TraceMarker {
    double time = 0.0;
    ItemPosition position;
    bool dragging = false;
};

int MatchSystemCall(const SystemCallRecord& record, const SystemCallCriteria& criteria, const CallDecoding& d);

class TraceMarkers {
public:
    void ResetMarkers() { markers_ = {}; }
    const TraceMarker& marker(std::size_t i) const { return markers_[i]; }
    void BeginMarkerDrag(std::size_t i) { markers_[i].dragging = true; }
    bool IsMarkerDragging(std::size_t i) const { return markers_[i].dragging; }

    // Places marker i on the item at p: the marks exchange when the start
    // comes after a set end, then every mark rests at the edge of its time.
    // True when the statistics and views are to follow (i is not dragged).
    bool PlaceMarker(const AnalysisItemList& items, std::size_t i, ItemPosition p);
    bool EndMarkerDrag(const AnalysisItemList& items, std::size_t i);

    // The service calls from the start mark's item to the end mark's item;
    // with the pick-up on only those matching its conditions.
    void BuildPickUpList(const AnalysisItemList& items, const CallDecoding& d);
    void SetPickUpCriteria(const SystemCallCriteria& criteria) {
        criteria_ = criteria;
        pickUp_ = true;
    }
    void ClearPickUp() { pickUp_ = false; }
    bool pickUpActive() const { return pickUp_; }
    const std::vector<const SystemCallRecord*>& pickUpList() const { return picked_; }
    void clearPickUpList() { picked_.clear(); }

    // Moves the indicator to the next (previous) matching call; false at
    // the end of the list, the indicator left where it was.
    bool SearchSystemCall(const AnalysisItemList& items, bool backward, const SystemCallCriteria& criteria,
                          const CallDecoding& d);

private:
    void snap(const AnalysisItemList& items);

    std::array<TraceMarker, 3> markers_{};
    bool pickUp_ = false;
    SystemCallCriteria criteria_;
    std::vector<const SystemCallRecord*> picked_;
};

}  // namespace qel::rtos
