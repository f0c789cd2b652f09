/*
 * Keeps the state of a three-mode table and works out its row texts, column edges, scrolling and
 * click results without touching a window. mode_ picks the columns, the top row and the result
 * list that the other methods use. Rows are not cached: Row asks results_ for them at each call,
 * and a click goes back to the results through PlaceIndicator. SetMetrics and OnSize have to come
 * first, since with a line height of 0 no visible row count is worked out and ScrollAction does
 * nothing.
 */
#include "addins/rtos/kntrace/analysis_view_model.h"

#include "addins/rtos/views/row_scroll.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace qel::rtos {
namespace {

struct Title {
    const char* title;
    int width;
};
// The order here fixes the column numbers that Row, kStoredWidths, kMaxColumn and kMinColumn use.
// Widths count characters; the last column of each mode has 0 because OnSize stretches it to the
// right edge.
const std::vector<Title> kTitles[kAnalysisModes] = {
    {{"VEC", 5}, {"table", 8}, {"ID", 5}, {"(name)", 12}, {"Num", 7}, {"Max Run Time", 18}, {"Min Run Time", 18},
     {"Avg Run Time", 18}, {"Total Run Time", 18}, {"Ratio%", 8}, {"", 0}},
    {{"ID", 5}, {"(name)", 12}, {"Num", 8}, {"Max", 18}, {"Min", 18}, {"Avg", 0}},
    {{"No", 4}, {"System Call", 13}, {"Parameter", 35}, {"Return Parameter", 35}, {"TIME", 0}},
};
// The columns whose widths the "View" setting keeps, after the mode.
constexpr std::pair<int, int> kStoredWidths[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 8}, {0, 9},
                                                 {0, 10}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5},
                                                 {2, 0}, {2, 1}, {2, 2}, {2, 3}};
// Indexed by mode, with entries for modes 0 and 1 only, so mode 2 must be dealt with before these
// are read, as Press does.
constexpr int kMaxColumn[] = {5, 3};
constexpr int kMinColumn[] = {6, 4};

std::string printf1(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}
// Callers cast their unsigned numbers to long long, since an unsigned argument converts equally
// well to double and would make the overload ambiguous.
std::string printf1(const char* pattern, long long value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}
std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? "  " : "") + parts[i];
    return text;
}

}  // namespace

KernelAnalysisViewModel::KernelAnalysisViewModel() {
    for (int m = 0; m < kAnalysisModes; ++m) {
        for (const Title& t : kTitles[m]) {
            ColumnSpec c;
            c.width = t.width;
            columns_[static_cast<std::size_t>(m)].push_back(c);
        }
    }
}

const char* KernelAnalysisViewModel::ColumnTitle(int mode, int c) {
    return kTitles[mode][static_cast<std::size_t>(c)].title;
}
int KernelAnalysisViewModel::ColumnCount(int mode) const {
    return static_cast<int>(columns_[static_cast<std::size_t>(mode)].size());
}
ColumnSpec& KernelAnalysisViewModel::column(int mode, int c) {
    return columns_[static_cast<std::size_t>(mode)][static_cast<std::size_t>(c)];
}
const ColumnSpec& KernelAnalysisViewModel::Column(int mode, int c) const {
    return columns_[static_cast<std::size_t>(mode)][static_cast<std::size_t>(c)];
}

// Negative values become 0, which other methods take as no grid yet. The column edges do not
// change until RecalcColumns runs.
void KernelAnalysisViewModel::SetMetrics(int charWidth, int lineHeight) {
    charWidth_ = std::max(charWidth, 0);
    lineHeight_ = std::max(lineHeight, 0);
}

// Lays the columns of each mode side by side from 0: with 8-pixel characters, widths 5 and 8 give
// the edges 0-40 and 40-104.
void KernelAnalysisViewModel::RecalcColumns() {
    for (auto& mode : columns_) {
        int x = 0;
        for (ColumnSpec& c : mode) {
            c.pixelWidth = c.width * charWidth_;
            c.left = x;
            c.right = x + c.pixelWidth;
            x = c.right;
        }
    }
    // Has to follow the loop, which has just set the last column back to its character width.
    OnSize(clientWidth_, clientHeight_);
}

void KernelAnalysisViewModel::OnSize(int cx, int cy) {
    clientWidth_ = cx;
    clientHeight_ = cy;
    if (lineHeight_ == 0) return;
    // One line goes to the headings: 330 pixels at 16 a line are 20 whole lines, so 19 rows.
    visibleRows_ = cy / lineHeight_ - 1;
    if (HasResults()) FillLastPage();
    for (auto& mode : columns_) {
        mode.back().right = cx;
        mode.back().pixelWidth = cx - mode.back().left;
    }
}

int KernelAnalysisViewModel::RowCount() const {
    if (!HasResults()) return 0;
    auto* r = results_;
    switch (mode_) {
        case 0: return static_cast<int>(r->RunTimeRows().size());
        case 1: return static_cast<int>(r->ReadyRunRows().size());
        default: return static_cast<int>(r->SystemCallRows().size());
    }
}

// Pulls the top row back when blank lines would show under the last row: with 50 rows, 20 visible
// and top 40, 10 lines are short and top becomes 30. It stops at 0.
void KernelAnalysisViewModel::FillLastPage() {
    int& top = top_[static_cast<std::size_t>(mode_)];
    const int n = RowCount();
    if (visibleRows_ > n - top) top -= std::min(visibleRows_ - (n - top), top);
}

// Positive d goes toward the first row, negative toward the last; the result is the distance
// really moved. With 50 rows, 20 visible and top 10, d = -30 is cut to -20 and top becomes 30.
int KernelAnalysisViewModel::Scroll(int d) {
    if (d == 0 || !HasResults()) return 0;
    int& top = top_[static_cast<std::size_t>(mode_)];
    const int n = RowCount();
    int move = 0;
    if (d > 0) move = std::min(d, top);
    else if (n - top > visibleRows_) move = std::max(d, -(n - top - visibleRows_));
    top = std::max(top - move, 0);
    return move;
}

int KernelAnalysisViewModel::ScrollAction(int code, int position) {
    if (!HasResults() || RowCount() == 0 || lineHeight_ == 0) return 0;
    const auto amount =
        rowScrollAmount(code, clientHeight_ / lineHeight_, RowCount(), ScrollBar().second, position);
    return amount ? Scroll(*amount) : 0;
}

// The largest top row and the current one: 50 rows, 20 visible and top 10 give {30, 10}. Both are
// 0 when the rows fit.
std::pair<int, int> KernelAnalysisViewModel::ScrollBar() const {
    const int n = RowCount();
    if (!HasResults() || n <= visibleRows_) return {0, 0};
    return {n - visibleRows_, TopRow()};
}

void KernelAnalysisViewModel::ShowIndicatorRow() {
    if (mode_ != 2 || !HasResults()) return;
    const auto& rows = results_->SystemCallRows();
    if (rows.empty()) return;
    const double indicator = results_->MarkerTime(kIndicator);
    // The last row stays the choice when no call was issued at or after the indicator.
    int row = static_cast<int>(rows.size()) - 1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const double issued = rows[i]->owningSegment ? rows[i]->owningSegment->begin : 0.0;
        if (issued >= indicator) {
            row = static_cast<int>(i);
            break;
        }
    }
    int& top = top_[2];
    if (top <= row && row < top + visibleRows_) return;
    // Puts the row on top, then scrolls back half a page so that it lands near the middle;
    // FillLastPage takes up blank lines at the end of the list.
    top = row;
    Scroll(visibleRows_ / 2);
    FillLastPage();
}

void KernelAnalysisViewModel::SelectMode(int mode) {
    mode_ = mode >= 0 && mode < kAnalysisModes ? mode : 0;
    ShowIndicatorRow();
    int& top = top_[static_cast<std::size_t>(mode_)];
    // The list may be shorter than when this mode was last shown, so the old top row is brought
    // back into it; an empty list gives 0.
    top = std::clamp(top, 0, std::max(RowCount() - 1, 0));
}

KernelAnalysisViewModel::State KernelAnalysisViewModel::CommandState(std::uint32_t command) const {
    using namespace kna_command;
    switch (command) {
        case kFont: return {true, false};
        case kRunTime: return {true, mode_ == 0};
        case kReadyRun: return {true, mode_ == 1};
        case kSystemCall: return {true, mode_ == 2};
        case kPickUp: return {mode_ == 2, pickUp_ != 0};
        default: return {};
    }
}

// Without results neither the flag changes nor ask runs. Otherwise the list is rebuilt on each
// path, Cancel included, so that the rows follow the criteria just set or cleared.
void KernelAnalysisViewModel::TogglePickUp(const std::function<std::optional<SystemCallCriteria>()>& ask) {
    if (!results_) return;
    pickUp_ = pickUp_ ? 0 : 1;
    if (pickUp_) {
        if (const auto criteria = ask()) {
            results_->SetPickUpCriteria(*criteria);
        } else {
            pickUp_ = 0;
            results_->ClearPickUp();
        }
    } else {
        results_->ClearPickUp();
    }
    results_->BuildPickUpList();
    ShowIndicatorRow();
}

// std::nullopt means no results. An index outside the list gives blank cells, one per column, so
// the view can draw empty grid lines below the last row.
std::optional<AnalysisRow> KernelAnalysisViewModel::Row(int index) {
    if (!HasResults()) return std::nullopt;
    AnalysisRow row;
    row.cells.assign(static_cast<std::size_t>(ColumnCount(mode_)), std::string());
    row.inverted.assign(row.cells.size(), false);
    if (index < 0 || index >= RowCount()) return row;
    const double indicator = results_->MarkerTime(kIndicator);
    const AnalysisItemList& items = results_->Items();
    if (mode_ == 0) {
        const TraceContext key = results_->RunTimeRows()[static_cast<std::size_t>(index)];
        const RunStatistics* found = results_->FindRunStatistics(key);
        // A context that was not counted shows zeros from this fresh record, but its ratio stays
        // -1, so it gets no bar.
        const RunStatistics fresh = NewRunStatistics(key);
        const RunStatistics& s = found ? *found : fresh;
        auto& c = row.cells;
        if (key.kind == kInterruptContext && key.id < 100) c[0] = printf1(" %2lld", static_cast<long long>(key.id));
        if (key.kind == kInterruptContext) c[1] = results_->HandlerAddressText(key.id);
        if (key.kind == kTaskContext && key.id != 0) c[2] = printf1("%3lld", static_cast<long long>(key.id));
        if (key.kind == kTaskContext) c[3] = key.id == 0 ? "Idle" : results_->TaskNameText(key.id);
        else if (key.kind == kInterruptContext) c[3] = results_->HandlerNameText(key.id);
        else if (key.kind == kUnknownContext) c[3] = "Unknown";
        c[4] = printf1("%5lld", static_cast<long long>(s.count));
        c[5] = results_->TimeText(s.longest);
        c[6] = results_->TimeText(s.shortest);
        c[7] = results_->TimeText(s.average);
        c[8] = results_->TimeText(s.total);
        c[9] = printf1("%6.2f", s.share * 100.0);
        row.ratio = found ? s.share : -1.0;
        row.hatched = results_->IsNonKernelHandler(key);
        row.inverted[5] = IsIndicatorOnLongest(s, items, indicator) == 1;
        row.inverted[6] = IsIndicatorOnShortest(s, items, indicator) == 1;
    } else if (mode_ == 1) {
        const LatencyStatistics* s = results_->ReadyRunRows()[static_cast<std::size_t>(index)];
        if (!s) return row;
        auto& c = row.cells;
        if (s->context.id != 0) c[0] = printf1("%3lld", static_cast<long long>(s->context.id));
        c[1] = s->context.id == 0 ? "Idle" : results_->TaskNameText(s->context.id);
        c[2] = printf1(" %5lld", static_cast<long long>(s->samples));
        c[3] = results_->TimeText(s->longest);
        c[4] = results_->TimeText(s->shortest);
        c[5] = results_->TimeText(s->average);
        row.inverted[3] = IsIndicatorOnLongest(*s, items, indicator) == 1;
        row.inverted[4] = IsIndicatorOnShortest(*s, items, indicator) == 1;
    } else {
        const SystemCallRecord* call = results_->SystemCallRows()[static_cast<std::size_t>(index)];
        if (!call) return row;
        const CallTexts texts = results_->DecodeCall(*call);
        // Replaces all the cells, so the entries must match the columns of mode 2 in number; the
        // view reads cells by column number.
        row.cells = {printf1("%lld", static_cast<long long>(call->sequence)), texts.name, joined(texts.parameters),
                     joined(texts.returns), texts.time};
        row.rowInverted = call->owningSegment && call->owningSegment->begin == indicator;
    }
    return row;
}

bool KernelAnalysisViewModel::HotColumn(int x, int y) const {
    if (y >= lineHeight_) return false;
    for (const ColumnSpec& c : columns_[static_cast<std::size_t>(mode_)]) {
        if (c.visible && nearBorder(c.right, x)) return true;
    }
    return false;
}

// Each click goes to the next occurrence and wraps: with three of them, the entries used are 0, 1,
// 2, 0. The cursor lives in the statistics record, one for the longest and one for the shortest.
// The caller has already checked the row and excluded mode 2.
bool KernelAnalysisViewModel::FollowExtreme(int row, int c) {
    DurationExtremes* s = nullptr;
    if (mode_ == 0) {
        s = results_->FindRunStatistics(results_->RunTimeRows()[static_cast<std::size_t>(row)]);
    } else {
        s = results_->ReadyRunRows()[static_cast<std::size_t>(row)];
    }
    if (!s) return false;
    const bool longest = c == kMaxColumn[mode_];
    const std::vector<std::size_t>& at = longest ? s->longestAt : s->shortestAt;
    std::int32_t& next = longest ? s->nextLongest : s->nextShortest;
    if (at.empty()) return false;
    if (next < 0 || static_cast<std::size_t>(next) >= at.size()) next = 0;
    results_->PlaceIndicator(at[static_cast<std::size_t>(next)]);
    next = static_cast<std::size_t>(next) + 1 < at.size() ? next + 1 : 0;
    return true;
}

bool KernelAnalysisViewModel::Press(int x, int y) {
    bool changed = false;
    for (int c = 0; c < ColumnCount(mode_); ++c) {
        const ColumnSpec& spec = Column(mode_, c);
        if (y < lineHeight_ && spec.visible && nearBorder(spec.right, x)) {
            drag_ = c;
            column(mode_, c).dragX = x;
            changed = true;
            break;
        }
    }
    if (!HasResults() || lineHeight_ == 0 || y < lineHeight_) return changed;
    const int row = std::max(y / lineHeight_ + TopRow() - 1, 0);
    if (row >= RowCount()) return changed;
    if (mode_ == 2) {
        const SystemCallRecord* call = results_->SystemCallRows()[static_cast<std::size_t>(row)];
        const AnalysisItemList& items = results_->Items();
        for (ItemPosition p = items.HeadPosition(); p;) {
            // NextItem moves p on, so the position is kept first. The call is matched by its
            // record's address, not by its content.
            const ItemPosition here = p;
            const AnalysisItem item = items.NextItem(p);
            if (item.kind == kSystemCallItem && item.call == call) {
                results_->PlaceIndicator(here);
                return true;
            }
        }
        return changed;
    }
    for (const int c : {kMaxColumn[mode_], kMinColumn[mode_]}) {
        const ColumnSpec& spec = Column(mode_, c);
        if (spec.left <= x && x < spec.right) return FollowExtreme(row, c) || changed;
    }
    return changed;
}

int KernelAnalysisViewModel::DragX() const { return drag_ ? Column(mode_, *drag_).dragX : 0; }

void KernelAnalysisViewModel::MoveDrag(int x) {
    if (!drag_) return;
    ColumnSpec& c = column(mode_, *drag_);
    c.dragX = borderDragX(x, c.left, clientWidth_);
}

void KernelAnalysisViewModel::EndDrag() {
    if (!drag_) return;
    ColumnSpec& c = column(mode_, *drag_);
    c.right = c.dragX;
    c.pixelWidth = c.dragX - c.left;
    // The division drops the remainder: 100 pixels at 8 a character are kept as 12 characters,
    // while the pixel width stays 100 until RecalcColumns next runs.
    c.width = charWidth_ > 0 ? c.pixelWidth / charWidth_ : 0;
    drag_.reset();
    // Shifts the columns right of the dragged border; OnSize below then fits the last ones to the
    // client's edge.
    for (auto& mode : columns_) {
        int x = 0;
        for (ColumnSpec& spec : mode) {
            spec.left = x;
            spec.right = x + spec.pixelWidth;
            x = spec.right;
        }
    }
    OnSize(clientWidth_, clientHeight_);
}

// Writes the mode, then the widths in the order of kStoredWidths, as LoadView reads them. The
// initial state begins "0,5,8,5,12,7,18,8,0".
std::string KernelAnalysisViewModel::SaveView() const {
    std::string text = std::to_string(mode_);
    for (const auto& [mode, c] : kStoredWidths) text += "," + std::to_string(Column(mode, c).width);
    return text;
}

// Reads as far as the text is well formed: a missing comma or number ends it, keeping the fields
// already taken and leaving the other widths as they were.
void KernelAnalysisViewModel::LoadView(const std::string& value) {
    if (value.empty() || value.size() >= 1024) return;
    const char* p = value.c_str();
    // 19 is the mode plus the 18 entries of kStoredWidths, so it has to change with that table.
    for (int field = 0; field < 19; ++field) {
        if (field > 0) {
            if (*p != ',') return;
            ++p;
        }
        while (std::isspace(static_cast<unsigned char>(*p))) ++p;
        char* end = nullptr;
        const long number = std::strtol(p, &end, 10);
        if (end == p) return;
        p = end;
        if (field == 0) {
            mode_ = number >= 0 && number < kAnalysisModes ? static_cast<int>(number) : 0;
        } else {
            const auto [mode, c] = kStoredWidths[field - 1];
            int& width = column(mode, c).width;
            width = static_cast<int>(settings::withinRangeOr(number, width, kStoredColumnChars));
        }
    }
}

namespace {
KernelAnalysisResults* g_results = nullptr;
}
KernelAnalysisResults* kernelAnalysisResults() { return g_results; }
// Keeps the pointer without owning it. A view model has its own copy and goes on using that until
// its SetResults is called again.
void setKernelAnalysisResults(KernelAnalysisResults* results) { g_results = results; }

}  // namespace qel::rtos
