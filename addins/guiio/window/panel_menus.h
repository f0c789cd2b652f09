// The panels' "&Option" menus (585 input, 586 output) and their status
// prompts, as tables; the menus are made once per panel kind and follow
// the open panel's command states.
#pragma once

#include "addins/guiio/model/panel_commands.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include <QString>

class QMenu;

namespace qel::guiio {

inline constexpr unsigned kInputMenuId = 585;
inline constexpr unsigned kOutputMenuId = 586;

struct PanelMenuItem {
    std::uint32_t id;  // 0: a separator
    std::string_view text;
};

// The status prompt, then the tool tip after the line break.
std::string_view commandPrompt(std::uint32_t id);
// The tool tip alone: a button's label.
std::string_view commandLabel(std::uint32_t id);

// What the menus ask of the open panel of their kind.
struct PanelMenuTarget {
    std::function<PanelCommandState(std::uint32_t)> state;
    std::function<void(std::uint32_t)> run;
};

// The tool bar's labels of the commands: the tool tips of their prompts.
std::vector<std::pair<std::uint32_t, QString>> buttonTexts(std::initializer_list<std::uint32_t> ids);

// The kind's menu bar whose one popup is "&Option"; made on first use.
QMenu* panelMenu(PanelKind kind);
// Where the menu's commands go: the open panel of the kind.
void setMenuTarget(PanelKind kind, PanelMenuTarget target);
// The popup "&Option" of the menu.
QMenu* optionPopup(QMenu* menu);

}  // namespace qel::guiio
