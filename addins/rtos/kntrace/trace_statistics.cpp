/*
 * Turns the analysis items between the start and end marks into per-context run times and per-task
 * waiting times. Both functions walk the items from the start mark's position up to, but not
 * including, the end mark's, and look back before the start mark for what was already going on
 * there. They share noteDuration, which keeps the extremes and the item positions where they
 * occurred. Items are expected in time order, since the backward searches take the nearest match
 * as the latest.
 */
#include "addins/rtos/kntrace/trace_statistics.h"

#include <algorithm>
#include <optional>

namespace qel::rtos {

namespace {

// The first sample sets the shortest, so that a run of no length counts.
void noteDuration(DurationExtremes& s, bool first, double d, std::size_t at) {
    // Equal samples add their position and a new extreme replaces the list. Durations 5, 3, 5 at
    // items 10, 12, 14 give longestAt {10, 14} and shortestAt {12}.
    if (first || d > s.longest) {
        s.longest = d;
        s.longestAt = {at};
    } else if (d == s.longest) {
        s.longestAt.push_back(at);
    }
    if (first || d < s.shortest) {
        s.shortest = d;
        s.shortestAt = {at};
    } else if (d == s.shortest) {
        s.shortestAt.push_back(at);
    }
}

}  // namespace

std::vector<RunStatistics> ComputeRunStatistics(const AnalysisItemList& items, const TraceMarkers& marks) {
    std::vector<RunStatistics> list;
    const TraceMarker& start = marks.marker(kStartMark);
    const TraceMarker& end = marks.marker(kEndMark);
    const double S = start.time;
    const double E = end.time;
    // Equal times would make the share below divide by zero.
    if (S == E || items.empty() || !start.position || !end.position) return list;
    auto count = [&](const ContextSegment& seg, std::size_t at) {
        double b = seg.begin;
        // An end of 0.0 marks a segment without an end of its own; it is taken to run to the end
        // mark. With marks at 10 and 30, a segment 4 to 16 counts as 6 and one from 25 with end
        // 0.0 as 5. If both are of one context, its average is 5.5 and its share 11 / 20 = 0.55.
        double e = seg.end == 0.0 ? E : seg.end;
        if (!(b < E && S < e)) return;
        b = std::max(b, S);
        e = std::min(e, E);
        auto found = std::find_if(list.begin(), list.end(), [&](const RunStatistics& r) { return r.context == seg.to; });
        // Records stand in the order in which their contexts first appear. The insert may move the
        // list, so the reference is taken only after it.
        if (found == list.end()) found = list.insert(list.end(), NewRunStatistics(seg.to));
        RunStatistics& r = *found;
        const double d = e - b;
        ++r.count;
        r.total += d;
        noteDuration(r, r.count == 1, d, at);
        r.average = r.total / r.count;
        r.share = r.total / (E - S);
    };
    // The nearest segment before the start mark may still be running at it. Its time is clipped to
    // the mark, and it is noted at the mark's position instead of its own, which lies outside the
    // range.
    for (std::size_t k = *start.position; k-- > 0;) {
        const AnalysisItem item = items.ItemAt(k);
        if (item.kind == kContextSegmentItem) {
            count(*item.segment, *start.position);
            break;
        }
    }
    for (std::size_t k = *start.position; k < *end.position && k < items.size(); ++k) {
        const AnalysisItem item = items.ItemAt(k);
        if (item.kind == kContextSegmentItem) count(*item.segment, k);
    }
    return list;
}

std::vector<LatencyStatistics> ComputeReadyToRunStatistics(const AnalysisItemList& items, const TraceMarkers& marks,
                                                           const std::vector<TraceContext>& contexts) {
    std::vector<LatencyStatistics> list;
    for (const TraceContext& c : contexts) {
        if (c.kind != kTaskContext || c.id == 0) continue;
        LatencyStatistics s;
        s.context = c;
        list.push_back(s);
    }
    const TraceMarker& start = marks.marker(kStartMark);
    const TraceMarker& end = marks.marker(kEndMark);
    if (items.empty() || !start.position || !end.position) return list;
    // Runs parallel to list: when each task became ready, or nothing if that is not known or
    // already used.
    std::vector<std::optional<double>> readySince(list.size());
    auto recordOf = [&](const TraceContext& c) -> std::ptrdiff_t {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].context == c) return static_cast<std::ptrdiff_t>(i);
        return -1;
    };
    for (std::size_t k = *start.position; k < *end.position && k < items.size(); ++k) {
        const AnalysisItem item = items.ItemAt(k);
        if (item.kind == kTaskStateItem) {
            const std::ptrdiff_t r = recordOf(item.state->task);
            // Status 0 starts the wait; any other status cancels it.
            if (r >= 0) readySince[r] = item.state->status == 0 ? std::optional<double>(item.state->begin) : std::nullopt;
            continue;
        }
        if (item.kind != kContextSegmentItem) continue;
        const ContextSegment& seg = *item.segment;
        // The task switched away from counts as ready from this moment, unless a later state item
        // says otherwise. This comes before the look at seg.to, which may use the time at once.
        if (const std::ptrdiff_t from = recordOf(seg.from); from >= 0) readySince[from] = seg.begin;
        const std::ptrdiff_t to = recordOf(seg.to);
        if (to < 0) continue;
        LatencyStatistics& s = list[to];
        // Counts each switch to the task, with or without a ready time, so it can exceed samples.
        ++s.runCount;
        if (!readySince[to]) {
            // The main loop has already taken in the items after the start mark, so only earlier
            // ones are searched, nearest first. The wait is not clipped to the mark: ready at 8,
            // mark at 10, running at 13 gives a latency of 5, not 3.
            for (std::size_t b = *start.position; b-- > 0;) {
                const AnalysisItem back = items.ItemAt(b);
                if (back.kind == kTaskStateItem && back.state->task == seg.to && back.state->status == 0) {
                    readySince[to] = back.state->begin;
                    break;
                }
                if (back.kind == kContextSegmentItem && back.segment->from == seg.to) {
                    readySince[to] = back.segment->begin;
                    break;
                }
            }
        }
        // A task whose ready time is nowhere gives no sample here.
        if (!readySince[to]) continue;
        const double latency = seg.begin - *readySince[to];
        ++s.samples;
        noteDuration(s, s.samples == 1, latency, k);
        s.total += latency;
        s.average = s.total / s.samples;
        // Each ready time serves one sample only; the next run needs a new one.
        readySince[to].reset();
    }
    // What is left belongs to tasks still waiting at the end of the range; 0.0 means none.
    for (std::size_t i = 0; i < list.size(); ++i) list[i].readySince = readySince[i].value_or(0.0);
    return list;
}

}  // namespace qel::rtos
