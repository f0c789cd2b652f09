/*
 * Keeps the state behind the task trace window and changes it on the view's behalf. Pixel metrics
 * and sizes pass through the column layout to the chart, commands and scrolls move the chart's
 * time span or the trace's marks, and the text methods read both back for display. The chart holds
 * the shown span and the first shown row, while the trace object holds records, marks and
 * conditions. The two meet in a callback given to the chart, which reads more of the trace when a
 * move needs it. A trace has to be read before marks, zoom and scrolling do anything.
 */
#include "addins/rtos/tasktrace/task_trace_view_model.h"

#include "addins/rtos/kntrace/chart_values.h"
#include "addins/rtos/kntrace/trace_status_texts.h"
#include "addins/rtos/library/core_functions.h"
#include "addins/rtos/tasktrace/rtos_information.h"
#include "addins/rtos/tasktrace/task_analysis_model.h"
#include "addins/rtos/views/row_scroll.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace qel::rtos {
namespace {

// The first two are written to the trace conditions by commands and compared for the menu's check
// marks. The third is only compared with the mode of the trace that was read, for the dialog bar.
constexpr std::int32_t kModeAfter = 266;
constexpr std::int32_t kModeBreak = 268;
constexpr std::int32_t kModeFull = 269;

}  // namespace

TaskTraceViewModel::TaskTraceViewModel(TaskTrace& trace) : trace_(trace), columns_({5, 12, 0}) {}

const char* TaskTraceViewModel::ColumnTitle(std::size_t column) {
    switch (column) {
        case kTraceIdColumn: return "ID";
        case kTraceNameColumn: return "(name)";
        default: return "";
    }
}

// Negative metrics become 0. A line height of 0 therefore has to be expected elsewhere, and
// ScrollRowsBy tests for it before dividing.
void TaskTraceViewModel::SetMetrics(int charWidth, int lineHeight) {
    charWidth_ = std::max(charWidth, 0);
    lineHeight_ = std::max(lineHeight, 0);
    layOut();
}

// The rows are fitted only once a trace is ready, and after the layout, so that the chart already
// has the new height and row height.
void TaskTraceViewModel::OnSize(int cx, int cy) {
    clientWidth_ = cx;
    clientHeight_ = cy;
    layOut();
    if (Ready()) chart_.fitRows(RowCount());
}

// Has to run after any change to the metrics, the client size or a column width. The columns come
// first because the chart takes its left and right edges from the chart column.
void TaskTraceViewModel::layOut() {
    columns_.layOut(charWidth_, clientWidth_);
    const TaskColumn& chart = columns_[kTraceChartColumn];
    chart_.setChart(chart.left, chart.right);
    chart_.setRowHeight(lineHeight_);
    chart_.setClientHeight(clientHeight_);
}

// The callback handed to the chart for times beyond what has been read. Only a return of 1 from
// the reader counts as success.
bool TaskTraceViewModel::extendTo(CVqbDocView* sender, double time) {
    return trace_.reader().ReadTraceUpTo(sender, time) == 1;
}

// Returns the top row to 0 and clears the axis along with the data, so that no position of the
// previous trace outlives it.
void TaskTraceViewModel::Reset(CVqbDocView* sender) {
    trace_.ResetTaskTrace(sender);
    chart_.setFirstShownRow(0);
    chart_.clearAxis();
}

// The reset comes before the tests, so a stop without valid conditions leaves an empty view rather
// than the old trace. The head is not read at all unless the conditions are set.
void TaskTraceViewModel::ReadAfterStop(CVqbDocView* sender) {
    Reset(sender);
    if (trace_.AreTaskTraceConditionsSet() != 1 || trace_.reader().ReadTraceHead(sender) != 1) return;
    double first = 0, last = 0, lastRead = 0;
    if (!trace_.reader().GetTraceTimes(first, last, lastRead)) return;
    // The display span has to be set before the marks are placed, since each of the three searches
    // compares record times with it.
    chart_.startAt(first, last, lastRead);
    markFirstFrom(sender);
    markLastTo(sender);
    markAfterMiddle(sender);
}

// Does nothing while the indicator has no position. The chart may call back for more trace if
// centring needs times not yet read.
void TaskTraceViewModel::FollowIndicator(CVqbDocView* sender) {
    if (!Ready()) return;
    TaskTraceData& data = trace_.data();
    if (data.GetMarkPosition(kMarkIndicator) == kNoPosition) return;
    chart_.centreOn(data.GetMarkTime(kMarkIndicator), [&](double t) { return extendTo(sender, t); });
}

// Walks forward from the head and stops at the first record at or after the display start. With a
// start of 2.0 and records at 1.0, 1.5 and 2.5, the mark lands on 2.5. If no record qualifies, the
// mark stays where it was.
void TaskTraceViewModel::markFirstFrom(CVqbDocView* sender) {
    TaskTraceData& data = trace_.data();
    for (EventPosition p = data.head(); p != kNoPosition; p = data.next(p)) {
        if (data.recordAt(p) && data.GetRecordTime(p) >= chart_.displayStart()) {
            data.SetMark(sender, kMarkStart, p);
            return;
        }
    }
}

// The mirror search, backwards from the tail to the nearest record at or before the display end.
// It too leaves the mark alone when nothing qualifies.
void TaskTraceViewModel::markLastTo(CVqbDocView* sender) {
    TaskTraceData& data = trace_.data();
    for (EventPosition p = data.tail(); p != kNoPosition; p = data.previous(p)) {
        if (data.recordAt(p) && data.GetRecordTime(p) <= chart_.displayEnd()) {
            data.SetMark(sender, kMarkEnd, p);
            return;
        }
    }
}

// The comparison is strict: for a display from 10 to 30 the middle is 20, a record at exactly 20
// is passed over and the next later one is taken.
void TaskTraceViewModel::markAfterMiddle(CVqbDocView* sender) {
    TaskTraceData& data = trace_.data();
    const double middle = chart_.displayStart() + (chart_.displayEnd() - chart_.displayStart()) / 2.0;
    for (EventPosition p = data.head(); p != kNoPosition; p = data.next(p)) {
        if (data.recordAt(p) && data.GetRecordTime(p) > middle) {
            data.SetMark(sender, kMarkIndicator, p);
            return;
        }
    }
}

TaskTraceViewModel::State TaskTraceViewModel::CommandState(std::uint32_t id, bool running) {
    using namespace os_trace_command;
    const bool ready = Ready();
    const TaskTraceData& data = trace_.data();
    switch (id) {
        // The start mark goes to the first record at or after the display start, so requiring the
        // end mark to be no earlier than that keeps start from passing end. The next case guards
        // the opposite side in the same way.
        case kMarkS: return {ready && data.GetMarkTime(kMarkEnd) >= chart_.displayStart(), false};
        case kMarkE: return {ready && data.GetMarkTime(kMarkStart) <= chart_.displayEnd(), false};
        case kIndicator:
        case kExpand: return {ready, false};
        // Marks at equal times enclose no span to fit the display to.
        case kAdjust: return {ready && data.GetMarkTime(kMarkStart) != data.GetMarkTime(kMarkEnd), false};
        case kReduce: return {ready && chart_.canReduce(), false};
        case kAfter: return {true, trace_.conditions().GetTraceMode() == kModeAfter};
        case kBreak: return {true, trace_.conditions().GetTraceMode() == kModeBreak};
        // Stop and restart both need a running target but opposite readiness, so they are never
        // enabled together.
        case kTraceStop: return {running && !ready, false};
        case kTraceRestart: return {running && ready, false};
        case kFont:
        case kValue:
        case kColor:
        case kRtos: return {true, false};
        default: return {};
    }
}

// Asks CommandState again first, so a command that arrives from an outdated menu or button has no
// effect. Ids that are enabled there but have no case here, such as the font and colour ones,
// return false.
bool TaskTraceViewModel::Command(CVqbDocView* sender, std::uint32_t id, bool running) {
    using namespace os_trace_command;
    if (!CommandState(id, running).enabled) return false;
    const TaskTraceData& data = trace_.data();
    const RtosCoreFunctions* core = trace_.core();
    switch (id) {
        case kMarkS: markFirstFrom(sender); return true;
        case kMarkE: markLastTo(sender); return true;
        case kIndicator: markAfterMiddle(sender); return true;
        case kAdjust: chart_.adjust(data.GetMarkTime(kMarkStart), data.GetMarkTime(kMarkEnd)); return true;
        case kExpand: chart_.expand(); return true;
        // Reducing, unlike expanding or adjusting, is given the reading callback, and its result
        // is the chart's own answer.
        case kReduce: return chart_.reduce([&](double t) { return extendTo(sender, t); });
        case kAfter: trace_.conditions().SetTraceMode(kModeAfter); return true;
        case kBreak: trace_.conditions().SetTraceMode(kModeBreak); return true;
        case kTraceStop: stopTraceRecording(core); return true;
        case kTraceRestart: restartTraceRecording(core); return true;
        default: return false;
    }
}

TraceValues TaskTraceViewModel::DialogValues() {
    TraceValues values;
    std::uint32_t h = 0, m = 0, s = 0, ms = 0, us = 0, ns = 0;
    const RtosCoreFunctions* core = trace_.core();
    // Without a core, or when the conversion does not return 1, the time fields keep their
    // defaults while the rates below are still filled in. Nanoseconds are received but not passed
    // on.
    if (core && core->IN2_convert_time && core->IN2_convert_time(chart_.gridTime(), &h, &m, &s, &ms, &us, &ns) == 1) {
        // The core's fields are unsigned and the dialog's signed, so a value such as 4294967295
        // becomes 2147483647 instead of turning negative.
        const auto clamp = [](std::uint32_t v) { return static_cast<std::int32_t>(std::min<std::uint32_t>(v, 0x7FFFFFFF)); };
        values.hours = clamp(h);
        values.minutes = clamp(m);
        values.seconds = clamp(s);
        values.milliseconds = clamp(ms);
        values.microseconds = clamp(us);
    }
    values.expand = chart_.expandRate();
    values.reduce = chart_.reduceRate();
    return values;
}

void TaskTraceViewModel::TakeDialogValues(const TraceValues& values) {
    applyChartValues(chart_, trace_.core(), values);
}

// A delta of 0 returns before the chart is asked to scroll, so no trace is read for it. Otherwise
// the result depends on whether scrollBy reports a non-zero amount.
bool TaskTraceViewModel::ScrollTime(CVqbDocView* sender, TimeChart::Scroll scroll, int thumbPosition) {
    if (!Ready()) return false;
    const double delta = chart_.horizontalDelta(scroll, thumbPosition);
    if (delta == 0.0) return false;
    return chart_.scrollBy(delta, [&](double t) { return extendTo(sender, t); }) != 0.0;
}

bool TaskTraceViewModel::ScrollRows(long long delta) {
    if (!Ready() || RowCount() == 0) return false;
    return chart_.scrollRows(delta, RowCount());
}

bool TaskTraceViewModel::ScrollRowsBy(int code, int position) {
    if (lineHeight_ == 0) return false;
    // The chart counts rows downwards, the scroll codes upwards.
    const auto amount = rowScrollAmount(code, clientHeight_ / lineHeight_, static_cast<int>(RowCount()),
                                        static_cast<int>(chart_.firstShownRow()), position);
    // With a client height of 200 and a line height of 20 a page is 10 rows, so page down yields
    // -10 and reaches ScrollRows as +10. The amount is widened before it is negated, so the
    // negation cannot overflow an int.
    return amount && ScrollRows(-static_cast<long long>(*amount));
}

std::array<std::string, 2> TaskTraceViewModel::RowTexts(std::size_t index) {
    TaskTraceData& data = trace_.data();
    if (index >= RowCount()) return {};
    const TaskContext context = data.GetContextAt(static_cast<int>(index));
    if (context.kind == kUnknownContextKind) return {"???", "Unknown"};
    char id[16];
    // Pads to three places so that the numbers line up on the right: 7 becomes two spaces and a 7.
    std::snprintf(id, sizeof id, "%3d", static_cast<int>(context.id));
    std::string name;
    GetTaskNameText(static_cast<int>(context.id), name);
    return {id, name};
}

// A mark without a position keeps its default entry, so its time is not taken for a real one.
TimeChart::MarkTimes TaskTraceViewModel::MarkTimes() {
    const TaskTraceData& data = trace_.data();
    TimeChart::MarkTimes times;
    for (int m = 0; m < kMarkCount; ++m) {
        if (data.GetMarkPosition(m) != kNoPosition) times[static_cast<std::size_t>(m)] = data.GetMarkTime(m);
    }
    return times;
}

bool TaskTraceViewModel::NearMark(int x, int y) {
    return Ready() && y >= lineHeight_ && chart_.markAt(MarkTimes(), x).has_value();
}

// A press while another mark is held is refused, so BeginMarkDrag is not called twice without
// ReleaseMark between. On success the order is this call, any number of MoveMark calls, then
// ReleaseMark.
bool TaskTraceViewModel::PressMark(int x, int y) {
    if (!Ready() || dragged_ || y < lineHeight_) return false;
    const auto mark = chart_.markAt(MarkTimes(), x);
    if (!mark) return false;
    dragged_ = static_cast<int>(*mark);
    trace_.data().BeginMarkDrag(*dragged_);
    return true;
}

bool TaskTraceViewModel::MoveMark(int x) {
    if (!dragged_) return false;
    TaskTraceData& data = trace_.data();
    // The index into this list doubles as the event position, so the position dragMark returns can
    // go straight to SetMark.
    std::vector<double> times(data.eventCount());
    for (std::size_t i = 0; i < times.size(); ++i) times[i] = data.GetRecordTime(i);
    const auto to = chart_.dragMark(times, data.GetMarkPosition(*dragged_), x);
    if (!to) return false;
    // No sender is passed while the drag is under way; ReleaseMark hands it to EndMarkDrag.
    data.SetMark(nullptr, *dragged_, *to);
    return true;
}

void TaskTraceViewModel::ReleaseMark(CVqbDocView* sender) {
    if (!dragged_) return;
    const int mark = *dragged_;
    // Cleared before EndMarkDrag, so that anything that call sets off already finds no drag in
    // progress.
    dragged_.reset();
    trace_.data().EndMarkDrag(sender, mark);
}

std::vector<std::string> TaskTraceViewModel::TipLines(const TaskSwitchRecord& record) {
    std::vector<std::string> lines;
    std::string first;
    if (record.to.kind == kUnknownContextKind) {
        first = "ID=D'??? (Unknown)";
    } else {
        char id[32];
        std::snprintf(id, sizeof id, "ID=D'%3d ", static_cast<int>(record.to.id));
        std::string name;
        GetTaskNameText(static_cast<int>(record.to.id), name);
        first = id + name;
    }
    const RtosCoreFunctions* core = trace_.core();
    // A task switch counts as still open only if its end is 0 and it is the last record. The test
    // compares addresses, so the caller has to pass the record held by the trace data, not a copy.
    const bool open = record.end == 0.0 && trace_.data().recordAt(trace_.data().tail()) == &record;
    lines.push_back(first);
    lines.push_back("begin:" + traceTimeText(core, record.start));
    lines.push_back("end:" + (open ? std::string("???") : traceTimeText(core, record.end)));
    lines.push_back("(end-begin):" + (open ? std::string("???") : traceTimeText(core, record.end - record.start)));
    return lines;
}

std::array<std::string, 7> TaskTraceViewModel::DialogBarTexts() {
    const TaskTraceData& data = trace_.data();
    const RtosCoreFunctions* core = trace_.core();
    const double s = data.GetMarkTime(kMarkStart);
    const double e = data.GetMarkTime(kMarkEnd);
    // This is the mode of the trace that was read. The menu's check marks come from the conditions
    // instead, so the two can differ.
    const std::int32_t mode = trace_.reader().GetReadTraceMode();
    return {traceTimeText(core, data.GetMarkTime(kMarkIndicator)),
            traceTimeText(core, s),
            traceTimeText(core, e),
            traceTimeText(core, e - s),
            scaleText(chart_.scale()),
            traceTimeText(core, chart_.gridTime()),
            mode == kModeFull ? std::string("Full") : areaText(mode)};
}

// The name column's width is not stored. Widths of 5 and 40 give "5,40".
std::string TaskTraceViewModel::SaveView() const {
    return std::to_string(columns_[kTraceIdColumn].width) + "," + std::to_string(columns_[kTraceChartColumn].width);
}

// Reads the widths in the order SaveView writes them and stops at the first part that is not a
// number. "7" sets only the ID column, and "5,2000" sets it to 5 but leaves the chart column
// alone, because 2000 is outside the accepted range.
void TaskTraceViewModel::LoadView(const std::string& value) {
    const char* p = value.c_str();
    for (const std::size_t column : {kTraceIdColumn, kTraceChartColumn}) {
        char* end = nullptr;
        const long n = std::strtol(p, &end, 10);
        if (end == p) break;
        if (settings::withinRange(n, kStoredColumnChars)) columns_.setWidth(column, static_cast<int>(n));
        p = end;
        if (*p != ',') break;
        ++p;
    }
    layOut();
}

bool TaskTraceViewModel::HotColumn(int x, int y) const { return y < lineHeight_ && columns_.borderAt(x).has_value(); }

bool TaskTraceViewModel::BeginColumnDrag(int x, int y) { return y < lineHeight_ && columns_.beginDrag(x); }

// The layout follows the end of the drag because a changed width moves the chart's edges.
void TaskTraceViewModel::EndColumnDrag() {
    columns_.endDrag();
    layOut();
}

}  // namespace qel::rtos
