// Everything of the kernel analysis view but its drawing: the three modes,
// their columns on the character grid, the top rows, the rows' texts from
// the kernel trace's results, the clicks that move the trace's indicator,
// the pick-up flag, scrolling and the settings.
#pragma once

#include "addins/rtos/kntrace/analysis_results.h"
#include "addins/rtos/views/view_column.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qel::rtos {

namespace kna_command {
inline constexpr std::uint32_t kFont = 42000;
inline constexpr std::uint32_t kRunTime = 47200;
inline constexpr std::uint32_t kReadyRun = 47500;
inline constexpr std::uint32_t kSystemCall = 47501;
inline constexpr std::uint32_t kPickUp = 47502;
}  // namespace kna_command

using ColumnSpec = ViewColumn;

inline constexpr int kAnalysisModes = 3;

struct AnalysisRow {
    std::vector<std::string> cells;
    std::vector<bool> inverted;  // per cell
    bool rowInverted = false;    // mode 2: the call at the indicator
    double ratio = -1.0;         // mode 0: the bar's share, -1 none
    bool hatched = false;
};

class KernelAnalysisViewModel {
public:
    KernelAnalysisViewModel();

    void SetResults(KernelAnalysisResults* results) { results_ = results; }
    bool HasResults() const { return results_ && results_->HasResults(); }

    int Mode() const { return mode_; }
    // Mode commands and hint 1305; in mode 2 the indicator's row is brought
    // into view.
    void SelectMode(int mode);
    struct State {
        bool enabled = false;
        bool checked = false;
    };
    State CommandState(std::uint32_t command) const;
    bool PickUpOn() const { return pickUp_ != 0; }
    // The pick-up command: the flag inverted; when it turned on, `ask` runs
    // the dialog (none on Cancel, which turns it off again).
    void TogglePickUp(const std::function<std::optional<SystemCallCriteria>()>& ask);

    static const char* ColumnTitle(int mode, int column);
    int ColumnCount(int mode) const;
    const ColumnSpec& Column(int mode, int column) const;

    void SetMetrics(int charWidth, int lineHeight);
    int CharWidth() const { return charWidth_; }
    int LineHeight() const { return lineHeight_; }
    int VisibleRows() const { return visibleRows_; }
    void RecalcColumns();
    void OnSize(int cx, int cy);

    int RowCount() const;
    int TopRow() const { return top_[static_cast<std::size_t>(mode_)]; }
    std::optional<AnalysisRow> Row(int index);
    std::pair<int, int> ScrollBar() const;
    int Scroll(int delta);
    // Line up/down, page up/down, thumb, top, bottom as for the kernel-state view.
    int ScrollAction(int code, int position);

    // A left button press: a column edge starts a drag; a max/min cell or a
    // call row moves the indicator. True when something changed.
    bool Press(int x, int y);
    bool Dragging() const { return drag_.has_value(); }
    int DragX() const;
    void MoveDrag(int x);
    void EndDrag();
    bool HotColumn(int x, int y) const;

    std::string SaveView() const;
    void LoadView(const std::string& value);

private:
    ColumnSpec& column(int mode, int c);
    void ShowIndicatorRow();
    void FillLastPage();
    bool FollowExtreme(int row, int column);

    KernelAnalysisResults* results_ = nullptr;
    int mode_ = 0;
    std::array<std::vector<ColumnSpec>, kAnalysisModes> columns_;
    std::optional<int> drag_;
    std::array<int, kAnalysisModes> top_{};
    int pickUp_ = 0;
    int charWidth_ = 0;
    int lineHeight_ = 0;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    int visibleRows_ = 0;
};

}  // namespace qel::rtos
