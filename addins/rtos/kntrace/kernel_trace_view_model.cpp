/*
 * Carries out the trace view's commands and pointer actions on a chart, a set of text columns and
 * the shared analysis results, without drawing anything. ReadAfterStop starts a cycle: it resets
 * the analysis, reads the trace, sets the chart's axis and places the marks. Nearly everything
 * else that touches the chart's time first asks Analysed() and does nothing without results. The
 * trace may be analysed only in part, so moves that can reach later times hand the chart a
 * callback that continues the analysis. The bool results mostly tell the caller whether to
 * repaint.
 */
#include "addins/rtos/kntrace/kernel_trace_view_model.h"

#include "addins/rtos/kntrace/chart_values.h"
#include "addins/rtos/kntrace/kernel_trace_texts.h"
#include "addins/rtos/library/core_functions.h"

#include <cstdio>
#include <vector>

namespace qel::rtos {

// Holds a reference to the results, which must outlive this object. The view pointer is only
// passed on as an identity and is not dereferenced here.
KernelTraceViewModel::KernelTraceViewModel(KernelTraceResults& results, const void* view)
    : results_(results), view_(view) {}

// The pointer refers into the row list itself, so fetch it again after anything that rebuilds or
// reorders the rows.
const TraceContext* KernelTraceViewModel::Context(std::size_t index) const {
    const auto& contexts = results_.RunTimeRows();
    return index < contexts.size() ? &contexts[index] : nullptr;
}

// The character width takes effect only at the next LayOut, which computes the columns from it.
void KernelTraceViewModel::SetMetrics(int charWidth, int rowHeight) {
    charWidth_ = charWidth;
    chart_.setRowHeight(rowHeight);
}

void KernelTraceViewModel::LayOut(int clientWidth, int clientHeight) {
    clientWidth_ = clientWidth;
    clientHeight_ = clientHeight;
    // The columns come first because the chart starts where they end: chartLeft() is valid for the
    // new width only after layOut.
    columns_.layOut(charWidth_, clientWidth);
    chart_.setChart(columns_.chartLeft(), clientWidth);
    chart_.setClientHeight(clientHeight);
    if (Analysed()) chart_.fitRows(ContextCount());
}

// The callable captures this, so it must not be kept beyond the model's life. It answers true only
// when the analysis reports 1 for the requested time.
TimeChart::ExtendTo KernelTraceViewModel::extendTo() {
    return [this](double time) { return results_.analysis().AnalyseKernelTraceUpTo(view_, time) == 1; };
}

bool KernelTraceViewModel::ReadAfterStop() {
    KernelTraceAnalysis& analysis = results_.analysis();
    // Reset and clearing happen before the checks, so a failed read leaves an empty chart instead
    // of the previous trace.
    analysis.ResetKernelTrace(view_);
    chart_.setFirstShownRow(0);
    chart_.clearAxis();
    if (analysis.settings().KernelTraceEventsIntact() != 1 || analysis.ReadKernelTrace(view_) != 1) return false;
    double first = 0.0;
    double last = 0.0;
    double lastAnalysed = 0.0;
    analysis.GetKernelTraceTimes(first, last, lastAnalysed);
    chart_.startAt(first, last, lastAnalysed);
    // The marks are placed after startAt because each command derives its position from the
    // display's start and end. The results are ignored, since the caller repaints on true anyway.
    Command(kt_command::kMarkS);
    Command(kt_command::kMarkE);
    Command(kt_command::kIndicator);
    return true;
}

bool KernelTraceViewModel::markSet(std::size_t i) const {
    return results_.markers().marker(i).position.has_value();
}

// Slot i belongs to marker i, which lets GrabMark use the index found by the chart directly as a
// marker index. Marks without a position keep an empty slot.
TimeChart::MarkTimes KernelTraceViewModel::MarkTimes() const {
    TimeChart::MarkTimes times;
    if (!Analysed()) return times;
    for (std::size_t i = 0; i < times.size(); ++i)
        if (markSet(i)) times[i] = results_.markers().marker(i).time;
    return times;
}

bool KernelTraceViewModel::FollowIndicator() {
    if (!Analysed() || !markSet(kIndicator)) return false;
    // A shift of exactly 0.0 means the display stayed where it was.
    return chart_.centreOn(results_.markers().marker(kIndicator).time, extendTo()) != 0.0;
}

TraceCommandState KernelTraceViewModel::State(std::uint32_t command, bool targetRuns) {
    using namespace kt_command;
    const bool analysed = Analysed();
    const TraceMarkers& marks = results_.markers();
    switch (command) {
        // The start mark would land at the display's start, so this keeps it from passing the end
        // mark: with the end mark at 500 and a display starting at 600, the command is disabled.
        case kMarkS:
            // An end mark not yet placed does not hold the start mark back.
            return {analysed && (!markSet(kEndMark) || marks.marker(kEndMark).time >= chart_.displayStart()), false};
        case kMarkE:
            return {analysed && (!markSet(kStartMark) || marks.marker(kStartMark).time <= chart_.displayEnd()),
                    false};
        // Qualified because the plain name would also find the marker index kIndicator in the
        // enclosing namespace and be ambiguous.
        case kt_command::kIndicator:
        case kExpand:
        case kSearch: return {analysed, false};
        case kAdjust: return {analysed && marks.marker(kStartMark).time != marks.marker(kEndMark).time, false};
        case kReduce: return {analysed && chart_.canReduce(), false};
        case kAfter: return {true, results_.analysis().settings().GetKernelTraceMode() == kModeAfter};
        case kBreak: return {true, results_.analysis().settings().GetKernelTraceMode() == kModeBreak};
        // Stop and restart exclude each other: both need a running target, and the presence of
        // results decides which one is offered.
        case kStop: return {targetRuns && !analysed, false};
        case kRestart: return {targetRuns && analysed, false};
        case kFont:
        case kValue:
        case kColor:
        case kInitOrder: return {true, false};
        default: return {};
    }
}

// Relies on the items being in time order. With items at 10, 20, 20 and 30 and a time of 20, later
// = false gives the first 20 and later = true gives 30.
std::optional<std::size_t> KernelTraceViewModel::firstItemFrom(double time, bool later) const {
    const AnalysisItemList& items = results_.Items();
    for (ItemPosition p = items.HeadPosition(); p;) {
        // NextItem advances p, so the position of the item being tested has to be saved first.
        const ItemPosition here = p;
        const double t = ItemTime(items.NextItem(p));
        if (later ? t > time : t >= time) return here;
    }
    return std::nullopt;
}

// Walks back from the tail, so among items of equal time the last one wins: for 10, 20, 20, 30 and
// a time of 20 it is the second 20. A time before the first item gives nothing.
std::optional<std::size_t> KernelTraceViewModel::lastItemUpTo(double time) const {
    const AnalysisItemList& items = results_.Items();
    for (ItemPosition p = items.TailPosition(); p;) {
        const ItemPosition here = p;
        if (ItemTime(items.PreviousItem(p)) <= time) return here;
    }
    return std::nullopt;
}

bool KernelTraceViewModel::Command(std::uint32_t command) {
    using namespace kt_command;
    KernelTraceAnalysis& analysis = results_.analysis();
    const RtosCoreFunctions* core = analysis.core();
    const bool analysed = Analysed();
    switch (command) {
        case kMarkS:
        case kMarkE:
        case kt_command::kIndicator: {
            if (!analysed) return false;
            std::optional<std::size_t> item;
            if (command == kMarkS) item = firstItemFrom(chart_.displayStart(), false);
            else if (command == kMarkE) item = lastItemUpTo(chart_.displayEnd());
            else item = firstItemFrom(chart_.displayStart() + (chart_.displayEnd() - chart_.displayStart()) / 2, true);
            // The subtraction turns the command into a marker index, so the three mark commands
            // must stay consecutive and in the markers' order. When no item was found the mark
            // stays where it was.
            if (item) results_.PlaceMarker(view_, command - kMarkS, item);
            return true;
        }
        case kAdjust:
            if (!analysed) return false;
            chart_.adjust(results_.markers().marker(kStartMark).time, results_.markers().marker(kEndMark).time);
            return true;
        case kExpand:
            if (!analysed) return false;
            chart_.expand();
            return true;
        case kReduce:
            if (!analysed || !chart_.canReduce()) return false;
            // Zooming out can show times not yet analysed, hence the callback, which expand does
            // without.
            chart_.reduce(extendTo());
            return true;
        // This and the next three commands change settings or the recording, not the chart, so
        // they return false and cause no repaint.
        case kAfter: analysis.settings().SetKernelTraceMode(kModeAfter); return false;
        case kBreak: analysis.settings().SetKernelTraceMode(kModeBreak); return false;
        case kStop: stopTraceRecording(core); return false;
        case kRestart: restartTraceRecording(core); return false;
        case kInitOrder: results_.InitContextOrder(); return true;
        default: return false;
    }
}

bool KernelTraceViewModel::ScrollTime(double delta) {
    if (!Analysed()) return false;
    // Judged by the shift the chart reports, not by the delta asked for.
    return chart_.scrollBy(delta, extendTo()) != 0.0;
}

bool KernelTraceViewModel::ScrollHorizontal(TimeChart::Scroll scroll, int thumbPosition) {
    if (!Analysed()) return false;
    const double delta = chart_.horizontalDelta(scroll, thumbPosition);
    return delta != 0.0 && ScrollTime(delta);
}

bool KernelTraceViewModel::ScrollRows(long long delta) {
    if (!Analysed()) return false;
    return chart_.scrollRows(delta, ContextCount());
}

std::optional<std::size_t> KernelTraceViewModel::GrabMark(int x, int y) {
    // The first row height is the header, and a drag in progress blocks a second grab.
    if (!Analysed() || y < chart_.rowHeight() || DraggingMark()) return std::nullopt;
    const auto mark = chart_.markAt(MarkTimes(), x);
    if (mark) results_.markers().BeginMarkerDrag(*mark);
    return mark;
}

bool KernelTraceViewModel::OverMark(int x, int y) const {
    if (!Analysed() || y < chart_.rowHeight() || y > chart_.rowsBottom(ContextCount())) return false;
    return chart_.markAt(MarkTimes(), x).has_value();
}

bool KernelTraceViewModel::DraggingMark() const {
    for (std::size_t i = 0; i <= kIndicator; ++i)
        if (results_.markers().IsMarkerDragging(i)) return true;
    return false;
}

bool KernelTraceViewModel::DragMarks(int x) {
    if (!DraggingMark()) return false;
    const AnalysisItemList& items = results_.Items();
    std::vector<double> times;
    times.reserve(items.size());
    // Entry i must be the time of item i, because a mark's position is used as an index into this
    // list.
    for (ItemPosition p = items.HeadPosition(); p;) times.push_back(ItemTime(items.NextItem(p)));
    bool moved = false;
    for (std::size_t i = 0; i <= kIndicator; ++i) {
        const TraceMarker& mark = results_.markers().marker(i);
        if (!mark.dragging || !mark.position) continue;
        const auto to = chart_.dragMark(times, *mark.position, x);
        if (!to) continue;
        // Goes straight to the markers without naming this view; view_ is handed over only when
        // ReleaseMarks ends the drag.
        results_.markers().PlaceMarker(items, i, to);
        moved = true;
    }
    return moved;
}

void KernelTraceViewModel::ReleaseMarks() {
    for (std::size_t i = 0; i <= kIndicator; ++i) results_.EndMarkerDrag(view_, i);
}

bool KernelTraceViewModel::PressRow(int x, int y) {
    // The right edge of the name column is passed as the limit for a press that starts a row move.
    return rowMove_.press(chart_, x, y, columns_[TraceColumns::kName].right, ContextCount());
}

bool KernelTraceViewModel::FollowRowMove(int x, int y) {
    if (!rowMove_.moving()) return false;
    const int direction = RowMove::scrollFor(chart_, x, y, clientHeight_);
    return direction != 0 && chart_.scrollRows(direction, ContextCount());
}

bool KernelTraceViewModel::ReleaseRow(int x, int y) {
    if (!rowMove_.moving()) return false;
    const RowMoveResult result = rowMove_.release(chart_, x, y, ContextCount());
    if (result.kind == RowMoveResult::Kind::ToggleVisible) {
        results_.ToggleContextVisible(static_cast<long long>(result.from));
    } else if (result.kind == RowMoveResult::Kind::Move) {
        results_.MoveContext(static_cast<long long>(result.from), static_cast<long long>(result.to));
    }
    // Sent after the change is applied, so that whoever is told reads the new order and
    // visibility.
    results_.analysis().notifyChanged(view_);
    return true;
}

std::array<std::string, 4> KernelTraceViewModel::RowTexts(std::size_t index) const {
    std::array<std::string, 4> cells;
    const TraceContext* context = Context(index);
    if (!context) return cells;
    char text[16];
    if (context->kind == kInterruptContext) {
        // Both formats right-align to three characters: 7 becomes two blanks and a 7. Vectors from
        // 100 up leave the cell empty but still get their address and name.
        if (context->id < 100) {
            std::snprintf(text, sizeof text, " %2u", context->id);
            cells[0] = text;
        }
        cells[1] = results_.HandlerAddressText(context->id);
        cells[3] = results_.HandlerNameText(context->id);
    } else if (context->kind == kTaskContext) {
        // Task id 0 stands for idling, so it shows a fixed name and no id.
        if (context->id == 0) {
            cells[3] = "Idle";
        } else {
            std::snprintf(text, sizeof text, "%3u", context->id);
            cells[2] = text;
            cells[3] = results_.TaskNameText(context->id);
        }
    } else if (context->kind == kUnknownContext) {
        cells[3] = "Unknown";
    }
    return cells;
}

TraceValues KernelTraceViewModel::Values() const {
    TraceValues values;
    values.expand = chart_.expandRate();
    values.reduce = chart_.reduceRate();
    const RtosCoreFunctions* core = results_.analysis().core();
    // The function pointer is checked as well as the core. If either is absent or the conversion
    // fails, the time fields keep their defaults while the two rates are still filled in.
    std::uint32_t parts[6] = {};
    if (core && core->IN2_convert_time &&
        core->IN2_convert_time(chart_.gridTime(), &parts[0], &parts[1], &parts[2], &parts[3], &parts[4], &parts[5])) {
        values.hours = static_cast<std::int32_t>(parts[0]);
        values.minutes = static_cast<std::int32_t>(parts[1]);
        values.seconds = static_cast<std::int32_t>(parts[2]);
        values.milliseconds = static_cast<std::int32_t>(parts[3]);
        values.microseconds = static_cast<std::int32_t>(parts[4]);
    }
    return values;
}

// Returns nothing and notifies nobody from here, so the caller has to repaint.
void KernelTraceViewModel::TakeValues(const TraceValues& values) {
    applyChartValues(chart_, results_.analysis().core(), values);
}

}  // namespace qel::rtos
