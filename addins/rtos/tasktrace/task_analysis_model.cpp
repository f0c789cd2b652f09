/*
 * Turns the shared task trace's statistics into table rows, and turns clicks, scrolling and header
 * drags into changes of the view. SetMetrics and OnSize supply the character, line and client
 * sizes from which the column edges and the number of visible rows follow; until a line height is
 * set, presses and scroll actions do nothing. Rows follow the trace's context list, with top_ as
 * the first one shown below the header. A press on a run cell moves the trace's indicator, which
 * RowAt then consults for its inverted flags.
 */
#include "addins/rtos/tasktrace/task_analysis_model.h"

#include "addins/rtos/kntrace/kernel_trace_texts.h"
#include "addins/rtos/tasktrace/rtos_information.h"
#include "addins/rtos/views/row_scroll.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace qel::rtos {
namespace {

struct Title {
    const char* title;
    int width;
};
constexpr Title kTitles[kAnalyzeColumns] = {{"ID", 5},           {"(name)", 12},        {"Num", 8},
                                            {"Max Run Time", 18}, {"Min Run Time", 18}, {"Avg Run Time", 18},
                                            {"Total Run Time", 18}, {"Ratio%", 10},     {"", 0}};
// The columns whose widths "View" keeps, after the mode.
constexpr int kStoredColumns[] = {0, 2, 6, 7, 8};

std::vector<int> defaultWidths() {
    std::vector<int> widths;
    for (const Title& t : kTitles) widths.push_back(t.width);
    return widths;
}

// The value's type must be the one the pattern asks for, which is why callers cast to int for %d;
// text past 63 characters is cut.
template <typename T>
std::string formatColumn(const char* pattern, T value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace

std::string traceTimeText(const RtosCoreFunctions* core, double time) {
    std::string text;
    AppendTraceTime(core, time, text);
    return text;
}

TaskAnalysisModel::TaskAnalysisModel(TaskTrace& trace) : trace_(trace), columns_(defaultWidths()) {}

const char* TaskAnalysisModel::ColumnTitle(int column) {
    return column >= 0 && column < kAnalyzeColumns ? kTitles[column].title : "";
}

void TaskAnalysisModel::RunTime() {
    mode_ = 0;
    // The inner max keeps the upper bound at 0 when there are no contexts, as std::clamp needs its
    // bounds in order.
    top_ = std::clamp(top_, 0, std::max(RowCount() - 1, 0));
}

void TaskAnalysisModel::SetMetrics(int charWidth, int lineHeight) {
    charWidth_ = std::max(charWidth, 0);
    lineHeight_ = std::max(lineHeight, 0);
    columns_.layOut(charWidth_, clientWidth_);
    OnSize(clientWidth_, clientHeight_);
}

void TaskAnalysisModel::OnSize(int cx, int cy) {
    clientWidth_ = cx;
    clientHeight_ = cy;
    columns_.layOut(charWidth_, cx);
    if (lineHeight_ == 0) return;
    // One line goes to the header: a height of 200 with lines of 20 leaves 9 rows.
    rowsThatFit_ = cy / lineHeight_ - 1;
    if (Ready()) {
        const int remaining = RowCount() - top_;
        // Fills the space that would stay empty below the last row: with 12 rows, 9 fitting and
        // top_ 5, only 7 remain, so top_ goes back by 2 to 3.
        if (remaining < rowsThatFit_) top_ = std::max(0, top_ - (rowsThatFit_ - remaining));
    }
}

TaskAnalysisModel::Row TaskAnalysisModel::RowAt(int index) {
    Row row;
    TaskTraceData& data = trace_.data();
    if (index < 0 || index >= data.GetContextCount()) return row;
    const TaskContext context = data.GetContextAt(index);
    const TaskRunStats* found = data.FindStats(context.kind, context.id);
    // A context without statistics still gets a row, filled from this blank record, and its run
    // cells are not inverted.
    TaskRunStats none;
    none.context = context;
    const TaskRunStats& s = found ? *found : none;
    const RtosCoreFunctions* core = trace_.core();
    row.hasContext = true;
    auto& c = row.cells;
    if (context.kind == kUnknownContextKind) {
        c[0] = "???";
        c[1] = "Unknown";
    } else {
        c[0] = formatColumn("%3d", static_cast<int>(context.id));
        GetTaskNameText(static_cast<int>(context.id), c[1]);
    }
    c[2] = formatColumn(" %5d", static_cast<int>(s.count));
    c[3] = traceTimeText(core, s.max);
    c[4] = traceTimeText(core, s.min.value_or(0.0));
    c[5] = traceTimeText(core, s.average);
    c[6] = traceTimeText(core, s.total);
    c[7] = formatColumn(" %6.2f", s.ratio * 100.0);
    row.ratio = s.ratio;
    row.maxInverted = found && data.IsIndicatorOnMax(s) == 1;
    row.minInverted = found && data.IsIndicatorOnMin(s) == 1;
    return row;
}

std::pair<int, int> TaskAnalysisModel::ScrollBar() const {
    const int n = RowCount();
    if (n <= rowsThatFit_) return {0, 0};
    return {n - rowsThatFit_, top_};
}

int TaskAnalysisModel::Scroll(int amount) {
    const int n = RowCount();
    int move = 0;
    // Both directions stop at the ends of the list. With 12 rows, 9 fitting and top_ 1, an amount
    // of -5 becomes -2, and top_ ends at 3.
    if (amount > 0) move = std::min(amount, top_);
    else if (amount < 0 && n - top_ > rowsThatFit_) move = std::max(amount, -(n - top_ - rowsThatFit_));
    top_ -= move;
    return move;
}

int TaskAnalysisModel::ScrollAction(int code, int position) {
    if (!Ready() || RowCount() == 0 || lineHeight_ == 0) return 0;
    const auto amount = rowScrollAmount(code, clientHeight_ / lineHeight_, RowCount(), top_, position);
    return amount ? Scroll(*amount) : 0;
}

bool TaskAnalysisModel::HotColumn(int x, int y) const {
    return mode_ == 0 && y < lineHeight_ && columns_.borderAt(x).has_value();
}

bool TaskAnalysisModel::Press(CVqbDocView* sender, int x, int y) {
    if (mode_ != 0 || lineHeight_ == 0) return false;
    if (y < lineHeight_) return columns_.beginDrag(x);
    if (!Ready()) return false;
    // The header takes the first line, hence the - 1: y 45 with lines of 20 and top_ 3 is row 2 +
    // 3 - 1 = 4.
    const int row = std::max(y / lineHeight_ + top_ - 1, 0);
    for (const int column : {kMaxRunColumn, kMinRunColumn}) {
        const TaskColumn& c = columns_[static_cast<std::size_t>(column)];
        if (c.visible && x >= c.left && x < c.right) return stepIndicator(sender, row, column);
    }
    return false;
}

bool TaskAnalysisModel::stepIndicator(CVqbDocView* sender, int row, int column) {
    TaskTraceData& data = trace_.data();
    if (row >= data.GetContextCount()) return false;
    const TaskContext context = data.GetContextAt(row);
    TaskRunStats* s = data.FindStats(context.kind, context.id);
    if (!s) return false;
    const bool longest = column == kMaxRunColumn;
    const std::vector<EventPosition>& at = longest ? s->maxEvents : s->minEvents;
    // A reference into the statistics, so the position lasts from one click to the next; three
    // places are visited as 0, 1, 2 and then 0 again.
    std::uint32_t& next = longest ? s->nextMaxEvent : s->nextMinEvent;
    if (at.empty()) return false;
    if (next >= at.size()) next = 0;
    const EventPosition target = at[next];
    next = next + 1 < at.size() ? next + 1 : 0;
    data.SetMark(sender, kMarkIndicator, target);
    return true;
}

// With mode 0 and the default widths this gives 0,5,8,18,10,0.
std::string TaskAnalysisModel::SaveView() const {
    std::string text = std::to_string(mode_);
    for (const int c : kStoredColumns) text += "," + std::to_string(columns_[static_cast<std::size_t>(c)].width);
    return text;
}

void TaskAnalysisModel::LoadView(const std::string& value) {
    const char* p = value.c_str();
    for (int i = 0; i < 6 && *p; ++i) {
        char* end = nullptr;
        const long n = std::strtol(p, &end, 10);
        if (end == p) break;
        // The range test sees the long before the cast to int, which could otherwise cut a huge
        // number down to one that looks valid. A width out of range is skipped, and those after it
        // are still read.
        if (i == 0) mode_ = static_cast<int>(n);
        else if (settings::withinRange(n, kStoredColumnChars)) columns_.setWidth(static_cast<std::size_t>(kStoredColumns[i - 1]), static_cast<int>(n));
        p = end;
        if (*p != ',') break;
        ++p;
    }
    columns_.layOut(charWidth_, clientWidth_);
}

std::array<std::string, 3> TaskAnalysisModel::MarkTexts() {
    const TaskTraceData& data = trace_.data();
    const double s = data.GetMarkTime(kMarkStart);
    const double e = data.GetMarkTime(kMarkEnd);
    const RtosCoreFunctions* core = trace_.core();
    // The distance is negative when the end mark lies before the start mark.
    return {traceTimeText(core, s), traceTimeText(core, e), traceTimeText(core, e - s)};
}

}  // namespace qel::rtos
