/*
 * Turns the core's numbers into texts and keeps what each status pane shows. A setter asks
 * editing() and then shows or collapses its own pane only, so when editing starts or ends the
 * setters have to be called again for the panes to change over. The time and caret texts are
 * remembered apart from the panes, because collapsing a pane clears its text.
 */
#include "host/frame/mainframe/status_panes.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/mainframe/status_texts.h"

#include <cstdio>

namespace qel::host {

std::optional<std::string> measuredTime(const CoreFunctions& core) {
    std::int32_t value = 0;
    // Only a result of 1 counts as a measurement; a measured 0 is still returned as "0".
    if (!core.IN1_Get_Measure || core.IN1_Get_Measure(&value) != 1) return std::nullopt;
    return std::to_string(value);
}

std::optional<std::string> breakCause(const CoreFunctions& core) {
    std::int32_t reason = 0;
    // Without this function `reason` stays 0, which reads as no cause.
    if (core.IN1_Get_Break_reason) core.IN1_Get_Break_reason(&reason);
    if (reason == 0) return std::nullopt;
    return std::to_string(reason);
}

StatusPanes::StatusPanes(std::function<int()> editing)
    : editing_(std::move(editing)), edit_(initialEditText()) {}

std::string StatusPanes::initialEditText() {
    char text[64];
    std::snprintf(text, sizeof text, "EDIT: ( %05d, %05d )", 0, 0);
    return text;
}

// An empty function counts as no file being edited.
bool StatusPanes::editing() const { return editing_ && editing_() > 0; }

void StatusPanes::show(int index, std::string text) {
    PaneState& pane = panes_.at(static_cast<std::size_t>(index));
    pane.collapsed = false;
    pane.text = std::move(text);
}

void StatusPanes::collapse(int index) {
    PaneState& pane = panes_.at(static_cast<std::size_t>(index));
    pane.collapsed = true;
    pane.text.clear();
}

void StatusPanes::SetStatusCommType(const char* connection) {
    if (editing() || connection == nullptr || *connection == '\0') {
        collapse(kConnectionPane);
        return;
    }
    show(kConnectionPane, connection);
}

void StatusPanes::SetStatusMeasure(const char* text) {
    // Stored even while editing hides the pane, so a later call with null can show it.
    if (text != nullptr) measure_ = text;
    // Until a run was timed there is no time to show.
    if (editing() || measure_.empty()) {
        collapse(kMeasurePane);
        return;
    }
    // A null text keeps the last time, shown again once editing has ended.
    show(kMeasurePane, measure_);
}

void StatusPanes::SetStatusRunState(int running) {
    // Only 1 means running; any other number shows the stop text.
    running_ = running == 1;
    if (editing()) {
        collapse(kRunStatePane);
        return;
    }
    show(kRunStatePane, running_ ? kRunText : kStopText);
}

void StatusPanes::SetStatusBreak(const char* text) {
    if (editing() || text == nullptr) {
        // Null forgets the cause, whereas editing alone only hides it.
        if (text == nullptr) break_.clear();
        collapse(kBreakPane);
        return;
    }
    break_ = text;
    show(kBreakPane, break_);
}

void StatusPanes::SetStatusEditPos(const char* text) {
    if (text != nullptr) edit_ = text;
    if (!editing()) {
        collapse(kEditPane);
        return;
    }
    show(kEditPane, edit_);
}

}  // namespace qel::host
