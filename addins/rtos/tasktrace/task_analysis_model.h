// Everything of the task analysis view but its drawing: the Run Time
// display's nine columns, the rows' texts from the task trace's statistics,
// the clicks on a longest or shortest run that step the shared indicator,
// scrolling, the column drags, the "View" setting and the mark bar's texts.
#pragma once

#include "addins/rtos/tasktrace/task_columns.h"
#include "addins/rtos/tasktrace/task_trace.h"

#include <array>
#include <string>
#include <utility>

namespace qel::rtos {

namespace os_analyze_command {
inline constexpr std::uint32_t kFont = 42000;
inline constexpr std::uint32_t kRunTime = 47200;
}  // namespace os_analyze_command

inline constexpr int kAnalyzeColumns = 9;
inline constexpr int kMaxRunColumn = 3;
inline constexpr int kMinRunColumn = 4;
inline constexpr int kRatioBarColumn = 8;

// A time as the core writes it (empty without a core).
std::string traceTimeText(const RtosCoreFunctions* core, double time);

class TaskAnalysisModel {
public:
    explicit TaskAnalysisModel(TaskTrace& trace);

    static const char* ColumnTitle(int column);
    const TaskColumns& Columns() const { return columns_; }

    // 0 is the Run Time display; any other mode shows nothing.
    int Mode() const { return mode_; }
    // The Run Time command: mode 0, the first shown row kept on a context.
    void RunTime();
    bool Ready() { return trace_.reader().IsTraceReady() != 0; }

    void SetMetrics(int charWidth, int lineHeight);
    int CharWidth() const { return charWidth_; }
    int LineHeight() const { return lineHeight_; }
    void OnSize(int cx, int cy);
    int RowsThatFit() const { return rowsThatFit_; }
    int TopRow() const { return top_; }
    int RowCount() const { return trace_.data().GetContextCount(); }

    struct Row {
        bool hasContext = false;
        std::array<std::string, kAnalyzeColumns> cells;
        bool maxInverted = false;
        bool minInverted = false;
        double ratio = 0.0;
    };
    // The row at an index of the context list; past its end, empty cells.
    Row RowAt(int index);

    // The vertical bar: range and position, range 0 when every row fits.
    std::pair<int, int> ScrollBar() const;
    // Rows by an amount, positive towards the first; the amount moved.
    int Scroll(int amount);
    // 0 line up, 1 line down, 2 page up, 3 page down, 4 thumb to position,
    // 5 top, 6 bottom.
    int ScrollAction(int code, int position);

    // A left press: a header border starts a drag; a longest or shortest
    // run cell moves the indicator to the next place of that run (the
    // sender is the view, which repaints itself). True when something changed.
    bool Press(CVqbDocView* sender, int x, int y);
    bool HotColumn(int x, int y) const;
    bool Dragging() const { return columns_.dragging(); }
    int DragX() const { return columns_.dragX(); }
    void MoveDrag(int x) { columns_.dragTo(x); }
    void EndDrag() { columns_.endDrag(); }

    // "%d,%d,%d,%d,%d,%d": the mode, then the widths of the ID, Num, Total
    // Run Time, Ratio% and bar columns; fewer numbers set the leading ones.
    std::string SaveView() const;
    void LoadView(const std::string& value);

    // The mark bar: start, end and end - start as time texts.
    std::array<std::string, 3> MarkTexts();

private:
    bool stepIndicator(CVqbDocView* sender, int row, int column);

    TaskTrace& trace_;
    TaskColumns columns_;
    int mode_ = 0;
    int charWidth_ = 0;
    int lineHeight_ = 0;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    int rowsThatFit_ = 0;
    int top_ = 0;
};

}  // namespace qel::rtos
