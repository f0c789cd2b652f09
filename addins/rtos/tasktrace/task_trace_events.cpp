/*
 * Turns trace cycles into a list of task switches and computes run times between two marks.
 * RecordEvent decodes the identifier, adds its context and appends a record after closing the one
 * before; SetMark places a mark and, for the start and end, has RecomputeStatistics pass the
 * switches of the range to account. Positions are indexes into events_, which grows only at its
 * end, so they hold until the list is cleared. Recording neither recomputes statistics nor
 * notifies the views; that is left to the caller.
 */
#include "addins/rtos/tasktrace/task_trace_events.h"

#include <algorithm>

namespace qel::rtos {

// Data 0x1234 with status bit 0x0400 clear gives 0x12 at an odd address; at an even one it gives
// 0x34 with 0x8000 set and 0x1234 without. With 0x0400 set the result is 0x34 at either address.
std::uint32_t DecodeTaskId(const TaskTraceCycle& cycle, int accessSize) {
    (void)accessSize;  // the lane and status bits already tell the width
    const bool odd = (cycle.address & 1) != 0;
    if (cycle.status & 0x0400) return cycle.data & 0xFF;
    if (!(cycle.status & 0x8000) && !odd) return cycle.data & 0xFFFF;
    return odd ? (cycle.data >> 8) & 0xFF : cycle.data & 0xFF;
}

void TaskTraceData::ResetTaskTrace(CVqbDocView* view) {
    contexts_.clear();
    events_.clear();
    current_ = {};
    contexts_.push_back(current_);
    stats_.clear();
    marks_ = {};
    update(view);
}

// Leaves current_ and marks_ as they are; ResetTaskTrace is what returns them to their initial
// values.
void TaskTraceData::ClearTaskTrace(CVqbDocView* view) {
    contexts_.clear();
    events_.clear();
    stats_.clear();
    update(view);
}

int TaskTraceData::ProcessCycle(std::int32_t number, const TaskTraceCycle& cycle, int accessSize) {
    RecordEvent(number, cycle, accessSize);
    return 1;
}

int TaskTraceData::RecordEvent(std::int32_t, const TaskTraceCycle& cycle, int accessSize) {
    if (accessSize != 1 && accessSize != 2 && accessSize != 4) return 1;
    const std::uint32_t id = DecodeTaskId(cycle, accessSize);
    // Rewriting the running task's identifier is no switch. The first write is recorded whatever
    // its value, because the unknown context also has id 0 and a first task 0 would otherwise be
    // lost.
    if (!events_.empty() && id == current_.id) return 1;
    const TaskContext to = FindOrAddTaskContext(kTaskContextKind, id);
    // Built before current_ changes, as that supplies the origin. Writes of 3 at time 10 and 5 at
    // time 20 give unknown to 3 from 10 to 20, then 3 to 5 with end 0.
    auto record = std::make_unique<TaskSwitchRecord>(TaskSwitchRecord{current_, to, cycle.time, 0});
    current_ = to;
    // Closing the previous switch must come before the push_back, or the search from the back
    // would find the new record itself.
    for (auto it = events_.rbegin(); it != events_.rend(); ++it) {
        if (it->kind == kTaskSwitchElement && it->record) {
            it->record->end = record->start;
            break;
        }
    }
    events_.push_back({kTaskSwitchElement, std::move(record)});
    if (resolve_) resolve_(static_cast<int>(id));
    return 1;
}

// Keeps tasks ascending by signed id with the unknown context behind them: adding 5 and then 2 to
// a list of just the unknown gives 2, 5, unknown. An insertion shifts the entries after it, so an
// index from IndexOfContext may go stale.
TaskContext TaskTraceData::FindOrAddTaskContext(std::uint32_t kind, std::uint32_t id) {
    const TaskContext wanted{kind, kind == kUnknownContextKind ? 0 : id};
    for (const auto& c : contexts_) {
        if (c.kind == kind && (kind == kUnknownContextKind || c.id == id)) return c;
    }
    auto place = contexts_.end();
    for (auto it = contexts_.begin(); it != contexts_.end(); ++it) {
        const bool later = it->kind == kind && static_cast<std::int32_t>(it->id) > static_cast<std::int32_t>(id);
        if (later || (kind == kTaskContextKind && it->kind == kUnknownContextKind)) {
            place = it;
            break;
        }
    }
    contexts_.insert(place, wanted);
    return wanted;
}

// A context not in the list gives the list's size, not -1.
int TaskTraceData::IndexOfContext(const TaskContext& context) const {
    const auto it = std::find(contexts_.begin(), contexts_.end(), context);
    return static_cast<int>(it - contexts_.begin());
}

const TaskSwitchRecord* TaskTraceData::lastRecord() const {
    for (EventPosition p = tail(); p != kNoPosition; p = previous(p)) {
        if (const TaskSwitchRecord* r = recordAt(p)) return r;
    }
    return nullptr;
}

const TaskSwitchRecord* TaskTraceData::recordAt(EventPosition p) const {
    if (p >= events_.size() || events_[p].kind != kTaskSwitchElement) return nullptr;
    return events_[p].record.get();
}

double TaskTraceData::GetRecordTime(EventPosition p) const {
    const TaskSwitchRecord* r = recordAt(p);
    return r ? r->start : 0;
}

void TaskTraceData::SetMark(CVqbDocView* view, int mark, EventPosition position) {
    if (events_.empty() || mark < 0 || mark >= kMarkCount) return;
    MarkState& m = marks_[static_cast<std::size_t>(mark)];
    // A position outside the list unsets the mark, and its time becomes 0.
    m.position = position < events_.size() ? position : kNoPosition;
    m.time = GetRecordTime(m.position);
    MarkState& s = marks_[kMarkStart];
    MarkState& e = marks_[kMarkEnd];
    if (!m.dragging && s.isSet() && e.isSet() && s.time > e.time) {
        std::swap(s.time, e.time);
        std::swap(s.position, e.position);
    }
    // Several switches can share a time. With times 5, 8, 8, 12 a start on index 2 moves back to
    // 1, while an end or indicator on index 1 moves on to 2.
    if (s.isSet()) {
        while (previous(s.position) != kNoPosition && GetRecordTime(previous(s.position)) == s.time) {
            s.position = previous(s.position);
        }
    }
    for (MarkState* later : {&e, &marks_[kMarkIndicator]}) {
        if (!later->isSet()) continue;
        while (next(later->position) != kNoPosition && GetRecordTime(next(later->position)) == later->time) {
            later->position = next(later->position);
        }
    }
    // During a drag the views are not told and the statistics stay as they were; EndMarkDrag
    // catches up on both.
    if (m.dragging) return;
    if (mark == kMarkStart || mark == kMarkEnd) RecomputeStatistics();
    update(view);
}

void TaskTraceData::EndMarkDrag(CVqbDocView* view, int mark) {
    if (mark < 0 || mark >= kMarkCount) return;
    // Must be cleared first, since SetMark returns early for a dragged mark; setting the same
    // position again then does the postponed exchange, statistics and update.
    marks_[static_cast<std::size_t>(mark)].dragging = 0;
    SetMark(view, mark, marks_[static_cast<std::size_t>(mark)].position);
}

// Credits the task switched to with the part of its run inside s to e. For a range of 10 to 30, a
// run from 5 to 15 counts as 5, and alone gives a ratio of 5 / 20 = 0.25.
void TaskTraceData::account(const TaskSwitchRecord& record, EventPosition position, double s, double e) {
    double t0 = record.start;
    double t1 = record.end;
    if (!(t0 < e)) return;
    // Only the last record is still open: an end of 0 elsewhere is a switch
    // at time 0.
    if (&record == lastRecord() && t1 == 0) t1 = e;
    if (!(s < t1)) return;
    t0 = std::max(t0, s);
    t1 = std::min(t1, e);
    TaskRunStats* stats = FindStats(record.to.kind, record.to.id);
    if (!stats) {
        stats_.push_back({});
        stats = &stats_.back();
        stats->context = record.to;
    }
    const double d = t1 - t0;
    ++stats->count;
    stats->total += d;
    if (stats->count == 1 || d > stats->max) {
        stats->max = d;
        // A new longest run drops the earlier positions, while an equal one is added: runs of 4, 7
        // and 7 leave the positions of both 7s.
        stats->maxEvents = {position};
    } else if (d == stats->max) {
        stats->maxEvents.push_back(position);
    }
    if (!stats->min || d < *stats->min) {
        stats->min = d;
        stats->minEvents = {position};
    } else if (d == *stats->min) {
        stats->minEvents.push_back(position);
    }
    stats->average = stats->total / stats->count;
    if (e - s != 0) stats->ratio = stats->total / (e - s);
}

void TaskTraceData::RecomputeStatistics() {
    stats_.clear();
    const MarkState& sm = marks_[kMarkStart];
    const MarkState& em = marks_[kMarkEnd];
    // Both marks placed, at different times: otherwise there is no range.
    if (!sm.isSet() || !em.isSet() || sm.time == em.time) return;
    const double s = sm.time;
    const double e = em.time;
    // Looks back for the last switch before the start mark; account drops its run unless it lasts
    // beyond s.
    for (EventPosition p = previous(sm.position); p != kNoPosition; p = previous(p)) {
        if (const TaskSwitchRecord* r = recordAt(p)) {
            account(*r, sm.position, s, e);
            break;
        }
    }
    for (EventPosition p = sm.position; p != kNoPosition && p != em.position; p = next(p)) {
        if (const TaskSwitchRecord* r = recordAt(p)) account(*r, p, s, e);
    }
}

// The pointer leads into stats_, so adding an entry or recomputing can invalidate it.
TaskRunStats* TaskTraceData::FindStats(std::uint32_t kind, std::uint32_t id) {
    for (auto& s : stats_) {
        if (s.context == TaskContext{kind, id}) return &s;
    }
    return nullptr;
}

bool TaskTraceData::indicatorOn(const std::vector<EventPosition>& events) const {
    const MarkState& i = marks_[kMarkIndicator];
    if (!i.isSet()) return false;
    // Times are compared, not positions, because SetMark moves the indicator to the last of the
    // switches sharing its time.
    return std::any_of(events.begin(), events.end(), [&](EventPosition p) { return GetRecordTime(p) == i.time; });
}

int TaskTraceData::IsIndicatorOnMax(const TaskRunStats& stats) const { return indicatorOn(stats.maxEvents) ? 1 : 0; }
int TaskTraceData::IsIndicatorOnMin(const TaskRunStats& stats) const { return indicatorOn(stats.minEvents) ? 1 : 0; }

}  // namespace qel::rtos
