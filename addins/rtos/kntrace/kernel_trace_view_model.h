// Everything of the kernel trace view but its drawing and its windows: the
// chart's axis and rows, the text columns, reading the trace after a stop,
// the commands and their states, the three mark commands, zoom and
// scrolling that extend the analysis first, dragging the marks among the
// items, row moves, the name texts of each row and the grid and zoom values
// the value dialog edits.
#pragma once

#include "addins/rtos/kntrace/kernel_trace_results.h"
#include "addins/rtos/kntrace/time_chart.h"
#include "addins/rtos/kntrace/trace_commands.h"
#include "addins/rtos/kntrace/trace_columns.h"
#include "addins/rtos/kntrace/trace_dialog_data.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qel::rtos {

namespace kt_command {
using namespace trace_command;
inline constexpr std::uint32_t kSearch = 47400;
inline constexpr std::uint32_t kInitOrder = 47401;
inline constexpr std::uint32_t kStop = 47402;
inline constexpr std::uint32_t kRestart = 47403;
}  // namespace kt_command

inline constexpr std::int32_t kModeAfter = 266;
inline constexpr std::int32_t kModeBreak = 268;

struct TraceCommandState {
    bool enabled = false;
    bool checked = false;
};

class KernelTraceViewModel {
public:
    // `view` is the sender the analysis and the marks name when they tell
    // the other views of a change.
    KernelTraceViewModel(KernelTraceResults& results, const void* view);

    TimeChart& Chart() { return chart_; }
    const TimeChart& Chart() const { return chart_; }
    TraceColumns& Columns() { return columns_; }
    const TraceColumns& Columns() const { return columns_; }
    KernelTraceResults& Results() { return results_; }

    bool Analysed() const { return results_.HasResults(); }
    std::size_t ContextCount() const { return results_.RunTimeRows().size(); }
    const TraceContext* Context(std::size_t index) const;

    void SetMetrics(int charWidth, int rowHeight);
    int CharWidth() const { return charWidth_; }
    int RowHeight() const { return chart_.rowHeight(); }
    // The columns laid out again and the rows fitted to the client.
    void LayOut(int clientWidth, int clientHeight);
    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }

    // After a stop: the analysis reset, the head of the trace read while the
    // kernel's events are still in force, then the display over it with the
    // marks placed. True when a trace was read.
    bool ReadAfterStop();
    // The analysis, marks, colours or order changed: an indicator outside
    // the display comes to its middle. True when the display moved.
    bool FollowIndicator();

    // `targetRuns`: the run state is "running".
    TraceCommandState State(std::uint32_t command, bool targetRuns);
    // The commands that change only the model; true when the view is to
    // repaint (the scroll bars follow).
    bool Command(std::uint32_t command);

    // Scrolling in time; true when the display start moved.
    bool ScrollTime(double delta);
    bool ScrollHorizontal(TimeChart::Scroll scroll, int thumbPosition);
    // Scrolling the rows; true when they moved.
    bool ScrollRows(long long delta);

    // The marks with a time while the trace is analysed.
    TimeChart::MarkTimes MarkTimes() const;
    // A press below the header on a mark: that mark starts to be dragged.
    std::optional<std::size_t> GrabMark(int x, int y);
    // Whether the pointer is near a mark in the display, over the rows.
    bool OverMark(int x, int y) const;
    // Moves every dragged mark towards x; true when one moved.
    bool DragMarks(int x);
    bool DraggingMark() const;
    // Ends every drag: the marks are placed for good.
    void ReleaseMarks();

    // Row moves on the name columns.
    bool PressRow(int x, int y);
    bool MovingRow() const { return rowMove_.moving(); }
    // While moving: the rows scroll when the pointer left the rows above or
    // below; true when they did.
    bool FollowRowMove(int x, int y);
    // The release: toggles or moves a row (saved at once). True when one
    // of them was asked for.
    bool ReleaseRow(int x, int y);

    // The name cells of a row: "VEC", "table", "ID", "(name)".
    std::array<std::string, 4> RowTexts(std::size_t index) const;

    // The value dialog's fields from the grid time and rates, and back
    // (a grid time that comes back 0 keeps the old one).
    TraceValues Values() const;
    void TakeValues(const TraceValues& values);

private:
    TimeChart::ExtendTo extendTo();
    std::optional<std::size_t> firstItemFrom(double time, bool later) const;
    std::optional<std::size_t> lastItemUpTo(double time) const;
    bool markSet(std::size_t i) const;

    KernelTraceResults& results_;
    const void* view_;
    TimeChart chart_;
    TraceColumns columns_;
    RowMove rowMove_;
    int charWidth_ = 0;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
};

}  // namespace qel::rtos
