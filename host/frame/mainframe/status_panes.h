// The main window's six status panes without a window: which are shown,
// what each says. Panes 1 to 4 (connection, execution time, run state, break
// cause) and pane 5 (editor caret) never show together: while any source
// file is being edited only the caret pane is shown, otherwise only the
// other four. The window draws what this holds.
#pragma once

#include "platform/portable_types.h"

#include <array>
#include <functional>
#include <string>

namespace qel::host {

inline constexpr const char* kRunText = " MCU : RUN ";
inline constexpr const char* kStopText = " MCU : STOP ";

enum StatusPane : int {
    kMessagePane = 0,
    kConnectionPane = 1,
    kMeasurePane = 2,
    kRunStatePane = 3,
    kBreakPane = 4,
    kEditPane = 5,
    kPaneCount = 6,
};

struct PaneState {
    std::string text;
    // A collapsed pane has no border, no width and no text.
    bool collapsed = false;
};

class QEL_EXPORT StatusPanes {
public:
    // `editing` tells how many source files are open for editing.
    explicit StatusPanes(std::function<int()> editing);
    void setEditCount(std::function<int()> editing) { editing_ = std::move(editing); }

    // Each setter applies the pane rule; a null text is "no change" for the
    // time and caret panes and "collapse" for the break pane.
    void SetStatusCommType(const char* connection);
    void SetStatusMeasure(const char* text);
    void SetStatusRunState(int running);
    void SetStatusBreak(const char* text);
    void SetStatusEditPos(const char* text);

    const PaneState& pane(int index) const { return panes_.at(static_cast<std::size_t>(index)); }
    // The caret text the window measures once for the caret pane's least
    // width.
    static std::string initialEditText();

private:
    bool editing() const;
    void show(int index, std::string text);
    void collapse(int index);

    std::function<int()> editing_;
    std::array<PaneState, kPaneCount> panes_;
    std::string measure_;
    std::string break_;
    std::string edit_;
    bool running_ = false;
};

}  // namespace qel::host
