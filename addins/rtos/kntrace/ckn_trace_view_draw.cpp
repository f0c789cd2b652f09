// The kernel trace view's paint: the header, the rows' names, then while a
// trace is analysed the guides, grid, task states, runs with their
// switches, service calls, hidden rows and the marks; a drag in progress is
// drawn over it all. Each walk of the items stops at the first item of its
// kind that begins after the display.
#include "addins/rtos/kntrace/ckn_trace_view.h"

#include "addins/rtos/kntrace/ckn_trace_wnd.h"

#include <QPainter>
#include <QPalette>

using namespace qel::rtos;

namespace {

// Puts the kind in the upper 32 bits and the id in the lower, so equal ids of different kinds stay
// apart: kind 1 with id 5 gives 0x100000005. The kind is widened before the shift, or its bits
// would be lost.
std::uint64_t rowKey(const TraceContext& context) { return (std::uint64_t{context.kind} << 32) | context.id; }

bool serviceCallRow(const TraceContext& context) {
    return context.kind == kInterruptContext && isServiceCallVector(context.id);
}

}  // namespace

// Valid only during a paint, after OnDraw has filled rows_. A context without a row gives nullopt,
// and the callers then leave out what belongs to it.
std::optional<std::size_t> CKNTraceView::RowOf(const TraceContext& context) const {
    const auto found = rows_.find(rowKey(context));
    if (found == rows_.end()) return std::nullopt;
    return found->second;
}

void CKNTraceView::OnDraw(QPainter* painter) {
    painter->setFont(font_);
    // The areas point at trace records and at places of the last picture, so each paint gathers
    // them from nothing.
    tips_.clear();
    const QColor text = palette().color(QPalette::Text);
    painter->setPen(text);
    const TimeChart& chart = model_.Chart();
    const std::size_t count = model_.ContextCount();
    TimeChartPainter paint(*painter, chart, count, tips_, this);
    const TraceColumns& columns = model_.Columns();
    const int rowHeight = model_.RowHeight();
    for (std::size_t c = 0; c < TraceColumns::kCount; ++c) {
        if (!columns[c].visible) continue;
        paint.cell(QRect(columns[c].left, 0, columns[c].right - columns[c].left, rowHeight),
                   QString::fromLatin1(TraceColumns::label(c).data(), static_cast<int>(TraceColumns::label(c).size())));
    }
    if (model_.Analysed() && rowHeight > 0) {
        rows_.clear();
        // Maps every context, not just the rows in sight, because a switch line may join a visible
        // row to one scrolled away.
        for (std::size_t i = 0; i < count; ++i) rows_.emplace(rowKey(*model_.Context(i)), i);
        const KernelTraceColors& colors = kernelTraceResults().colors();
        const QColor run = colorFromRef(colors[COLOR_RUN]);
        // From here on the order is the stacking order: whatever is drawn later covers what came
        // before.
        DrawNames(paint);
        // Runs one past the rows that fit, to take in a row cut off at the bottom: if 20 fit, 21
        // are tried. The test inside drops indexes past the last context.
        for (std::size_t r = 0; r <= static_cast<std::size_t>(std::max(chart.rowsThatFit(), 0)); ++r) {
            if (chart.firstShownRow() + r < count) paint.rowGuide(chart.firstShownRow() + r, run);
        }
        // The grid is counted from the start marker, not from the left edge of the display.
        if (chart.gridTime() > 0.0) paint.grid(kernelTraceResults().MarkerTime(kStartMarker), run, text);
        DrawTaskStates(paint);
        DrawSegments(paint);
        DrawCalls(paint);
        DrawHiddenRows(paint);
        paint.marks(model_.MarkTimes(), {colorFromRef(colors[COLOR_MARKER_S]), colorFromRef(colors[COLOR_MARKER_E]),
                                         colorFromRef(colors[COLOR_INDICATOR])});
        // The lines of a mark drag in progress.
        const TimeChart::MarkTimes marks = model_.MarkTimes();
        // A mark may have no time; such a one is passed over before its position is worked out.
        for (std::size_t i = 0; i < marks.size(); ++i) {
            if (marks[i] && kernelTraceResults().markers().IsMarkerDragging(i))
                paint.dragLine(chart.timeToX(*marks[i]), rowHeight, paint.rowsBottom());
        }
    }
    // Outside the block above, as columns can be dragged with no trace analysed. This line starts
    // at 0 and crosses the header, while a mark's line starts below it.
    if (model_.Columns().dragging()) paint.dragLine(model_.Columns().dragX(), 0, viewport()->height());
    FollowFrame();
}

void CKNTraceView::DrawNames(TimeChartPainter& paint) {
    const TimeChart& chart = model_.Chart();
    const TraceColumns& columns = model_.Columns();
    const int rowHeight = model_.RowHeight();
    const QColor back = colorFromRef(kernelTraceResults().colors()[COLOR_SYSCALL_BACK]);
    for (std::size_t r = 0; r <= static_cast<std::size_t>(std::max(chart.rowsThatFit(), 0)); ++r) {
        const std::size_t index = chart.firstShownRow() + r;
        // The header takes the first row's height, so with rows of 16 the first context starts at
        // 16 and the third at 48.
        const int top = static_cast<int>(r + 1) * rowHeight;
        const auto texts = model_.RowTexts(index);
        for (std::size_t c = 0; c < texts.size(); ++c) {
            if (!columns[c].visible) continue;
            paint.cell(QRect(columns[c].left, top, columns[c].right - columns[c].left, rowHeight),
                       QString::fromStdString(texts[c]));
        }
        const TraceContext* context = model_.Context(index);
        // Filled before guides and bars are drawn, so that it stays behind them.
        if (context && serviceCallRow(*context)) paint.fillRow(index, back);
    }
}

void CKNTraceView::DrawTaskStates(TimeChartPainter& paint) {
    const KernelTraceColors& colors = kernelTraceResults().colors();
    const AnalysisItemList& items = kernelTraceResults().Items();
    const TimeChart& chart = model_.Chart();
    const int rowHeight = model_.RowHeight();
    for (ItemPosition p = items.HeadPosition(); p;) {
        // NextItem moves p on, so each continue below goes to the next item.
        const AnalysisItem item = items.NextItem(p);
        if (item.kind != kTaskStateItem) continue;
        const TaskStateRecord& state = *item.state;
        // Sound only while task states stand in the list in order of their beginning; one out of
        // order would hide all those after it.
        if (state.begin > chart.displayEnd()) break;
        const auto row = RowOf(state.task);
        if (!row) continue;
        // When no bar is drawn for the state, its overlays are left out too.
        if (!paint.bar(*row, state.begin, state.end, rowHeight / 6, colorFromRef(TaskStateColor(colors, state.status)),
                       Qt::SolidPattern, kTaskStateItem, &state)) {
            continue;
        }
        // The two bits are tested apart, so a status with both gets both overlays, the 0x40 one on
        // top. The size passed shrinks with each: a row height of 56 gives 9, 8 and 7. The
        // overlays carry no record, since the first bar has already handed over the one the tip
        // needs.
        if (state.status & 0x80) {
            paint.bar(*row, state.begin, state.end, rowHeight / 7, colorFromRef(colors[COLOR_SUS]), Qt::SolidPattern,
                      kTaskStateItem, nullptr);
        }
        if (state.status & 0x40) {
            paint.bar(*row, state.begin, state.end, rowHeight / 8, colorFromRef(colors[COLOR_PAUSE]),
                      Qt::SolidPattern, kTaskStateItem, nullptr);
        }
    }
}

void CKNTraceView::DrawSegments(TimeChartPainter& paint) {
    KernelTraceResults& results = kernelTraceResults();
    const QColor run = colorFromRef(results.colors()[COLOR_RUN]);
    const AnalysisItemList& items = results.Items();
    const TimeChart& chart = model_.Chart();
    const int rowHeight = model_.RowHeight();
    std::size_t number = 0;
    for (ItemPosition p = items.HeadPosition(); p;) {
        const AnalysisItem item = items.NextItem(p);
        if (item.kind != kContextSegmentItem) continue;
        const ContextSegment& segment = *item.segment;
        if (segment.begin > chart.displayEnd()) break;
        // Counts from the head of the list, including runs before the display, so the connector is
        // left out for the trace's first run and not for the first one in sight.
        ++number;
        const auto from = RowOf(segment.from);
        const auto to = RowOf(segment.to);
        // A segment begins with the switch from one context to the other. The connector stands at
        // that moment and takes its line style from the context being left; the bar lies in the
        // row of the one entered and takes its pattern from that.
        if (number > 1 && from && to) {
            paint.connector(segment.begin, *from, *to, viewport()->height(), run,
                            results.IsNonKernelHandler(segment.from) ? Qt::DashLine : Qt::SolidLine);
        }
        if (to) {
            paint.bar(*to, segment.begin, segment.end, rowHeight / 4, run,
                      results.IsNonKernelHandler(segment.to) ? Qt::DiagCrossPattern : Qt::SolidPattern,
                      kContextSegmentItem, &segment);
        }
    }
}

void CKNTraceView::DrawCalls(TimeChartPainter& paint) {
    const KernelTraceResults& results = kernelTraceResults();
    const QColor run = colorFromRef(results.colors()[COLOR_RUN]);
    const TraceTexts texts = results.texts();
    const AnalysisItemList& items = results.Items();
    const TimeChart& chart = model_.Chart();
    const int rowHeight = model_.RowHeight();
    for (ItemPosition p = items.HeadPosition(); p;) {
        const AnalysisItem item = items.NextItem(p);
        // A call without an owning segment has no place in time on the chart, so it is passed
        // over.
        if (item.kind != kSystemCallItem || !item.call->owningSegment) continue;
        const ContextSegment& owner = *item.call->owningSegment;
        if (owner.begin > chart.displayEnd()) break;
        // The mark goes in the row of the context being left, at the moment of the switch, whereas
        // the segment's own bar lies in the row entered. With characters 8 wide and rows 48 high
        // the sizes passed are 4 and 16.
        const auto row = RowOf(owner.from);
        if (!row) continue;
        paint.roundMark(*row, owner.begin, model_.CharWidth() / 2, rowHeight / 3, run,
                        colorFromRef(SystemCallColor(results.colors(), *item.call, texts.decoding)), kSystemCallItem,
                        item.call);
    }
}

// Comes after the bars and calls because it covers them: a hidden row keeps its place, with its
// name cells inverted and its chart part filled with the window's background. The marks are drawn
// later and still cross it.
void CKNTraceView::DrawHiddenRows(TimeChartPainter& paint) {
    const TimeChart& chart = model_.Chart();
    const TraceColumns& columns = model_.Columns();
    const QColor window = palette().color(QPalette::Base);
    for (std::size_t r = 0; r <= static_cast<std::size_t>(std::max(chart.rowsThatFit(), 0)); ++r) {
        const std::size_t index = chart.firstShownRow() + r;
        const TraceContext* context = model_.Context(index);
        // Past the last row there is no context; any visible value other than 1 counts as hidden.
        if (!context || context->visible == 1) continue;
        const int top = static_cast<int>(r + 1) * model_.RowHeight();
        for (std::size_t c = 0; c < TraceColumns::kChart; ++c) {
            if (columns[c].visible)
                paint.invert(QRect(columns[c].left, top, columns[c].right - columns[c].left, model_.RowHeight()));
        }
        paint.fillRow(index, window);
    }
}

// While a trace is analysed the frame's status bar shows its marks, scale,
// grid and mode; otherwise it is hidden.
void CKNTraceView::FollowFrame() {
    // Runs at the end of each paint, so the texts match the picture just drawn. A view outside
    // such a frame has nothing to update.
    CKNTraceWnd* frame = Frame();
    if (!frame) return;
    if (!model_.Analysed()) {
        frame->HideMarkBar();
        return;
    }
    frame->ShowMarkBar();
    frame->SetIndicatorText();
    frame->SetMarkTexts();
    frame->SetScaleText(model_.Chart().scale());
    frame->SetGridText(model_.Chart().gridTime());
    frame->SetAreaText(kernelTraceResults().analysis().GetAnalysedTraceMode());
}
