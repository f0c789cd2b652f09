// The commands of the window kinds' own menus by menu id, registered with
// the kinds (the built-in ones in the frame library, an add-in library's as
// it is loaded, taken back as it goes): the Shortcut Key page lists them.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QMenu;

namespace qel::host {

struct WindowMenuCommand {
    std::uint32_t id = 0;
    std::string text;
};

using WindowMenuCommands = std::function<std::vector<WindowMenuCommand>()>;

// A later registration of a menu id replaces an earlier one.
QEL_EXPORT void registerWindowMenu(std::uint32_t menuId, WindowMenuCommands commands);
QEL_EXPORT void unregisterWindowMenu(std::uint32_t menuId);
// The registered menu's commands; none for a menu id nobody registered.
QEL_EXPORT std::vector<WindowMenuCommand> windowMenuCommands(std::uint32_t menuId);

// Every command item of the menu and the popups under it, in menu order:
// the command id its action carries, and its text without "&" and cut at
// the first tab or line feed. Separators and items without an id are left
// out.
QEL_EXPORT std::vector<WindowMenuCommand> commandsOfMenu(const QMenu* menu);
// A menu's text as a list shows it: without "&", cut at a tab or line feed.
QEL_EXPORT std::string cleanedMenuText(std::string text);

// For a namespace-scope object beside the kind's menu.
class QEL_EXPORT WindowMenuRegistration {
public:
    WindowMenuRegistration(std::uint32_t menuId, WindowMenuCommands commands);
    // For the kinds that share one menu object.
    WindowMenuRegistration(std::uint32_t menuId, QMenu* (*menu)());
    ~WindowMenuRegistration();
    WindowMenuRegistration(const WindowMenuRegistration&) = delete;
    WindowMenuRegistration& operator=(const WindowMenuRegistration&) = delete;

private:
    std::uint32_t menuId_;
};

}  // namespace qel::host
