/*
 * Decides which commands of a panel are enabled and checked in the present modes, and switches the
 * modes. Both commandState and applyModeCommand ask makeKindOf first and go to their own switch
 * only for commands that make nothing. commandState just reports, and applyModeCommand does not
 * consult that report, so a caller that wants the full set of exclusions must test enabled before
 * applying a command.
 */
#include "addins/guiio/model/panel_commands.h"

#include "addins/guiio/model/panel_items.h"

namespace qel::guiio {

std::optional<int> makeKindOf(PanelKind panel, std::uint32_t command) {
    if (panel == PanelKind::Input) {
        if (command == cmd::kMakeButton) return kUnsetButton;
        if (command == cmd::kMakeText) return kInputText;
        return std::nullopt;
    }
    if (command == cmd::kMakeLabel) return kOutputLabel;
    if (command == cmd::kMakeLed) return kOutputLed;
    if (command == cmd::kMakeText) return kOutputText;
    return std::nullopt;
}

PanelCommandState commandState(PanelKind panel, const PanelModes& m, std::uint32_t command) {
    const bool making = m.makeKind.has_value();
    if (const auto kind = makeKindOf(panel, command)) {
        // The make command that is on stays enabled, so that choosing it again can end the mode;
        // the other make commands are disabled meanwhile.
        const bool otherMake = making && *m.makeKind != *kind;
        return {!(m.selecting || m.deleting || m.copying || otherMake), m.makeKind == kind};
    }
    switch (command) {
    // A mode's own flag is left out of its enabled test, as the same command also ends the mode.
    case cmd::kSet: return {!(m.empty || making || m.deleting || m.copying), m.selecting};
    case cmd::kDelete: return {!m.selecting && !(m.empty || making || m.copying), m.deleting};
    case cmd::kCopy: return {!m.selecting && !(m.empty || making || m.deleting), m.copying};
    case cmd::kPaste: return {!(m.selecting || m.pasteEmpty || making || m.deleting || m.copying), false};
    case cmd::kGrid: return {!m.selecting, m.gridShown};
    case cmd::kLoad: return {!(m.selecting || making || m.deleting || m.copying), false};
    case cmd::kSave: return {!(m.empty || m.selecting || making || m.deleting || m.copying), false};
    case cmd::kRamMonitorArea:
    case cmd::kSamplingPeriod:
        return {panel == PanelKind::Output && !m.selecting && m.ramMonitorService, false};
    default: return {};
    }
}

bool applyModeCommand(PanelKind panel, PanelModes& m, std::uint32_t command) {
    if (const auto kind = makeKindOf(panel, command)) {
        if (m.selecting) return false;
        // The same kind again ends making; another kind replaces it directly.
        if (m.makeKind == kind)
            m.makeKind.reset();
        else
            m.makeKind = kind;
        return true;
    }
    switch (command) {
    case cmd::kSet:
        if (m.makeKind) return false;
        m.selecting = !m.selecting;
        return true;
    case cmd::kDelete: m.deleting = !m.deleting; return true;
    case cmd::kCopy: m.copying = !m.copying; return true;
    case cmd::kGrid: m.gridShown = !m.gridShown; return true;
    default: return false;
    }
}

}  // namespace qel::guiio
