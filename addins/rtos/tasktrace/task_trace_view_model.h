// Everything of the task trace view but its drawing: the three columns and
// the time chart over the task trace, the reading after a stop, the mark,
// zoom, trace-mode and recording commands with their states, scrolling in
// time and rows, the drag of a mark, the tip's lines, the dialog bar's
// texts and the "View" setting.
#pragma once

#include "addins/rtos/kntrace/time_chart.h"
#include "addins/rtos/kntrace/trace_commands.h"
#include "addins/rtos/kntrace/trace_dialog_data.h"
#include "addins/rtos/tasktrace/task_columns.h"
#include "addins/rtos/tasktrace/task_trace.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace qel::rtos {

namespace os_trace_command {
using namespace trace_command;
inline constexpr std::uint32_t kTraceStop = 47108;
inline constexpr std::uint32_t kTraceRestart = 47109;
inline constexpr std::uint32_t kRtos = 47112;
}  // namespace os_trace_command

inline constexpr std::size_t kTraceIdColumn = 0;
inline constexpr std::size_t kTraceNameColumn = 1;
inline constexpr std::size_t kTraceChartColumn = 2;

class TaskTraceViewModel {
public:
    explicit TaskTraceViewModel(TaskTrace& trace);

    TaskTrace& Trace() { return trace_; }
    const TimeChart& Chart() const { return chart_; }
    const TaskColumns& Columns() const { return columns_; }
    static const char* ColumnTitle(std::size_t column);
    bool Ready() { return trace_.reader().IsTraceReady() != 0; }

    void SetMetrics(int charWidth, int lineHeight);
    int CharWidth() const { return charWidth_; }
    int LineHeight() const { return lineHeight_; }
    void OnSize(int cx, int cy);
    int ClientHeight() const { return clientHeight_; }

    // After a stop: the data reset and, while the conditions hold, the head
    // of the trace read, shown whole, with the three marks placed.
    void ReadAfterStop(CVqbDocView* sender);
    // A reset with nothing shown (a load, hint 1014, new RTOS information).
    void Reset(CVqbDocView* sender);
    // Hint 1206: an indicator outside the display comes to its middle.
    void FollowIndicator(CVqbDocView* sender);

    struct State {
        bool enabled = false;
        bool checked = false;
    };
    // `running`: the target runs (run state 260).
    State CommandState(std::uint32_t id, bool running);
    // The commands without a dialog; true when the display changed.
    bool Command(CVqbDocView* sender, std::uint32_t id, bool running);

    // The value dialog's fields from the grid time and rates, and back:
    // a grid time of 0 keeps the one before.
    TraceValues DialogValues();
    void TakeDialogValues(const TraceValues& values);

    // Scrolling: a horizontal message (the display start changed: true), a
    // vertical amount of rows (negative towards the first).
    bool ScrollTime(CVqbDocView* sender, TimeChart::Scroll scroll, int thumbPosition);
    bool ScrollRows(long long delta);
    // Page Up/Down, Home/End, Up/Down as their vertical messages: 0 line
    // up, 1 line down, 2 page up, 3 page down, 4 thumb, 5 top, 6 bottom.
    bool ScrollRowsBy(int code, int position);

    // The ID and name cells of a row of the context list; empty past it.
    std::array<std::string, 2> RowTexts(std::size_t index);
    std::size_t RowCount() { return static_cast<std::size_t>(trace_.data().GetContextCount()); }

    // Mark drags: a press below the header grabs the indicator, the end
    // mark or the start mark under x; moves walk it along the events.
    bool PressMark(int x, int y);
    std::optional<int> DraggedMark() const { return dragged_; }
    bool MoveMark(int x);
    void ReleaseMark(CVqbDocView* sender);
    bool NearMark(int x, int y);
    TimeChart::MarkTimes MarkTimes();

    // The tip's four lines for a task-switch record.
    std::vector<std::string> TipLines(const TaskSwitchRecord& record);

    // The dialog bar: indicator, start, end, end - start, scale, grid, area.
    std::array<std::string, 7> DialogBarTexts();

    // "%d,%d": the widths of the ID and chart columns.
    std::string SaveView() const;
    void LoadView(const std::string& value);

    // Column border drags in the header row.
    bool HotColumn(int x, int y) const;
    bool BeginColumnDrag(int x, int y);
    bool ColumnDragging() const { return columns_.dragging(); }
    int ColumnDragX() const { return columns_.dragX(); }
    void MoveColumnDrag(int x) { columns_.dragTo(x); }
    void EndColumnDrag();

private:
    bool extendTo(CVqbDocView* sender, double time);
    void layOut();
    void markFirstFrom(CVqbDocView* sender);
    void markLastTo(CVqbDocView* sender);
    void markAfterMiddle(CVqbDocView* sender);

    TaskTrace& trace_;
    TimeChart chart_;
    TaskColumns columns_;
    int charWidth_ = 0;
    int lineHeight_ = 0;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    std::optional<int> dragged_;
};

}  // namespace qel::rtos
