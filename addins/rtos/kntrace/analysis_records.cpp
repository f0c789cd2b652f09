/*
 * Keeps traced segments, task states and system calls in one storage per kind, plus a common item
 * list that preserves the order of appending. An item carries its kind and a pointer to the stored
 * record, so the storages must not move their elements while items exist. Callers walk the list
 * through optional positions, where none means the end, and ItemTime gives a comparable time for
 * the three kinds.
 */
#include "addins/rtos/kntrace/analysis_records.h"

namespace qel::rtos {

TracedCall SystemCallRecord::tracedCall() const {
    TracedCall call;
    // The vector is taken from the segment the call leads to; a call without an owning segment
    // reports 0.
    call.vector = owningSegment ? owningSegment->to.id : 0;
    call.capturedCount = wordCount;
    call.r0 = words[0];
    return call;
}

// The item points at the stored copy, not the argument, and the same copy is returned so that
// callers can complete or link it.
ContextSegment& AnalysisItemList::appendSegment(const ContextSegment& segment) {
    ContextSegment& kept = segments_.emplace_back(segment);
    items_.push_back({kContextSegmentItem, &kept, nullptr, nullptr});
    return kept;
}

TaskStateRecord& AnalysisItemList::appendState(const TaskStateRecord& state) {
    TaskStateRecord& kept = states_.emplace_back(state);
    items_.push_back({kTaskStateItem, nullptr, &kept, nullptr});
    return kept;
}

SystemCallRecord& AnalysisItemList::appendCall(const SystemCallRecord& call) {
    SystemCallRecord& kept = calls_.emplace_back(call);
    items_.push_back({kSystemCallItem, nullptr, nullptr, &kept});
    return kept;
}

void AnalysisItemList::clear() {
    // Items go before the records they point to, so none is left dangling in between.
    items_.clear();
    calls_.clear();
    states_.clear();
    segments_.clear();
}

ItemPosition AnalysisItemList::HeadPosition() const {
    if (items_.empty()) return std::nullopt;
    return 0;
}

ItemPosition AnalysisItemList::TailPosition() const {
    if (items_.empty()) return std::nullopt;
    return items_.size() - 1;
}

AnalysisItem AnalysisItemList::ItemAt(ItemPosition position) const {
    // No position, or one past the end, gives an empty item instead of an error.
    if (!position || *position >= items_.size()) return {};
    return items_[*position];
}

// Returns the item at the position, then steps on. With three items, position 2 returns the last
// one and becomes none, which ends a loop.
AnalysisItem AnalysisItemList::NextItem(ItemPosition& position) const {
    const AnalysisItem item = ItemAt(position);
    if (position) position = *position + 1 < items_.size() ? ItemPosition(*position + 1) : std::nullopt;
    return item;
}

AnalysisItem AnalysisItemList::PreviousItem(ItemPosition& position) const {
    const AnalysisItem item = ItemAt(position);
    // A position one past the end is still accepted: with three items, 3 returns an empty item and
    // steps back to 2. From 0, or from further outside, it becomes none.
    if (position) position = *position > 0 && *position <= items_.size() ? ItemPosition(*position - 1) : std::nullopt;
    return item;
}

double ItemTime(const AnalysisItem& item) {
    switch (item.kind) {
        case kContextSegmentItem:
            return item.segment ? item.segment->begin : 0.0;
        case kTaskStateItem:
            return item.state ? item.state->begin : 0.0;
        case kSystemCallItem:
            // A call is timed by the start of its owning segment, so it shares that segment's
            // time.
            return item.call && item.call->owningSegment ? item.call->owningSegment->begin : 0.0;
        default:
            return 0.0;
    }
}

namespace {
// The comparison is exact, so the time must be the very value an item holds; one that was rounded
// or recalculated may not match.
int anyAtTime(const std::vector<std::size_t>& positions, const AnalysisItemList& items, double time) {
    for (const std::size_t p : positions) {
        if (ItemTime(items.ItemAt(p)) == time) return 1;
    }
    return 0;
}
}  // namespace

// Several items can share the longest duration, and the start of any one of them is enough for a
// match.
int IsIndicatorOnLongest(const DurationExtremes& s, const AnalysisItemList& items, double indicatorTime) {
    return anyAtTime(s.longestAt, items, indicatorTime);
}
int IsIndicatorOnShortest(const DurationExtremes& s, const AnalysisItemList& items, double indicatorTime) {
    return anyAtTime(s.shortestAt, items, indicatorTime);
}

}  // namespace qel::rtos
