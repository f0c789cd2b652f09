/*
 * Keeps one process-wide map from menu id to a function that builds the command list. The function
 * runs at each lookup and nothing is cached, so a list shows the menu as it stands then. A
 * registration object adds its entry when constructed and erases it when destroyed.
 */
#include "host/frame/views/window_menus.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <map>

namespace qel::host {
namespace {

// Built on first use, so registration objects at namespace scope find it ready whatever order the
// source files initialise in.
std::map<std::uint32_t, WindowMenuCommands>& registry() {
    static std::map<std::uint32_t, WindowMenuCommands> menus;
    return menus;
}

void collect(const QMenu* menu, std::vector<WindowMenuCommand>& into, int depth) {
    // Menus are a few levels deep; a popup that holds itself ends here.
    constexpr int kDeepest = 16;
    if (!menu || depth > kDeepest) return;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        if (action->menu()) {
            collect(action->menu(), into, depth + 1);
            continue;
        }
        bool numbered = false;
        const std::uint32_t id = action->data().toUInt(&numbered);
        if (!numbered || id == 0) continue;
        into.push_back({id, cleanedMenuText(action->text().toStdString())});
    }
}

}  // namespace

void registerWindowMenu(std::uint32_t menuId, WindowMenuCommands commands) {
    registry()[menuId] = std::move(commands);
}

void unregisterWindowMenu(std::uint32_t menuId) { registry().erase(menuId); }

std::vector<WindowMenuCommand> windowMenuCommands(std::uint32_t menuId) {
    const auto found = registry().find(menuId);
    // An entry may hold an empty function, and calling that would throw.
    if (found == registry().end() || !found->second) return {};
    return found->second();
}

std::vector<WindowMenuCommand> commandsOfMenu(const QMenu* menu) {
    std::vector<WindowMenuCommand> commands;
    collect(menu, commands, 0);
    return commands;
}

std::string cleanedMenuText(std::string text) {
    // Without a tab or line feed the whole text stays; "&Open\tCtrl+O" becomes "Open".
    text = text.substr(0, text.find_first_of("\t\n"));
    std::erase(text, '&');
    return text;
}

WindowMenuRegistration::WindowMenuRegistration(std::uint32_t menuId, WindowMenuCommands commands)
    : menuId_(menuId) {
    registerWindowMenu(menuId, std::move(commands));
}

// The menu is asked for at lookup, not here, so it need not exist yet when a namespace-scope
// object registers it.
WindowMenuRegistration::WindowMenuRegistration(std::uint32_t menuId, QMenu* (*menu)())
    : WindowMenuRegistration(menuId, [menu] { return commandsOfMenu(menu ? menu() : nullptr); }) {}

WindowMenuRegistration::~WindowMenuRegistration() { unregisterWindowMenu(menuId_); }

}  // namespace qel::host
