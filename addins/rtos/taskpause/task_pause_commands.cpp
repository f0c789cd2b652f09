/*
 * Sorts command ids by pane and state, and picks the colours of an instruction row. The functions
 * decide from their arguments and do not read the target. The one piece of state is the colour
 * object behind shared(), which instructionColors reads again on each call, so a changed colour
 * shows at the next drawing.
 */
#include "addins/rtos/taskpause/task_pause_commands.h"

#include "host/srcwin/source_view_commands.h"

namespace qel::rtos {

namespace cmd = qel::srcwin::cmd;

PauseRoute routeOf(std::uint32_t id) {
    switch (id) {
        case cmd::kFont: return PauseRoute::Frame;
        case tp_command::kGo:
        case tp_command::kCome:
        case tp_command::kPause: return PauseRoute::List;
        case cmd::kTab:
        case cmd::kColor:
        case cmd::kView:
        case cmd::kViewSource:
        case cmd::kViewAddress:
        case cmd::kViewPC:
        case cmd::kMode:
        case cmd::kSourceMode:
        case cmd::kMixMode:
        case cmd::kDisasmMode:
        case cmd::kLineArea:
        case cmd::kAddressArea:
        case cmd::kCodeArea:
        case cmd::kOpenEditor: return PauseRoute::Source;
        default: return PauseRoute::None;
    }
}

// A subset of the Frame and Source routes. The other source commands, such as kMixMode or
// kOpenEditor, return false here and need their state from elsewhere.
bool alwaysEnabled(std::uint32_t id) {
    switch (id) {
        case cmd::kFont:
        case cmd::kTab:
        case cmd::kColor:
        case cmd::kView:
        case cmd::kViewAddress:
        case cmd::kViewPC:
        case cmd::kMode: return true;
        default: return false;
    }
}

bool swallowedBySourcePane(std::uint32_t id) {
    switch (id) {
        case cmd::kCome:
        case cmd::kBreak:
        case cmd::kLineAssemble:
        case cmd::kCoverageOnOff:
        case cmd::kCoverageBase:
        case cmd::kCoverageClear:
        case cmd::kCoverageRefresh:
        case cmd::kEditOn:
        case cmd::kEditSave:
        case cmd::kEditSaveAs:
        case cmd::kEditSaveAll:
        case cmd::kSaveMix: return true;
        default: return false;
    }
}

// A stopped target disables all three. Go and Pause exclude each other through the pause flag, so
// one selected task never offers both.
bool listCommandEnabled(std::uint32_t id, const PauseCommandInputs& in) {
    if (!in.running) return false;
    switch (id) {
        case tp_command::kGo: return in.selected >= 1 && in.paused;
        // Come names the selected task to the kernel: none, no Come.
        case tp_command::kCome: return in.selected >= 1 && in.comeValid;
        case tp_command::kPause: return in.selected >= 1 && !in.paused;
        default: return false;
    }
}

TaskPauseColors& TaskPauseColors::shared() {
    static TaskPauseColors colors;
    return colors;
}

srcwin::ColorPair instructionColors(std::uint32_t address, const PauseMarks& marks, const srcwin::ColorPair& text) {
    // Come is tested before the paused counter, so a row that is both shows the swapped colours.
    if (marks.come && *marks.come == address) return {text.background, text.text};
    if (marks.pausedPc && *marks.pausedPc == address) return TaskPauseColors::shared().pair();
    return text;
}

}  // namespace qel::rtos
