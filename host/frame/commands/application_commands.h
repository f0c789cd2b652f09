// The application's own commands: the custom windows the macro engine runs,
// the script commands the script window runs, the Environment commands,
// Make, help and the About box. What needs a window (dialogs, the script
// window, help) comes through the ports, so the routing and enable rules
// work without one.
#pragma once

#include "host/frame/commands/command_router.h"
#include "host/frame/lists/command_list_entry.h"
#include "platform/module/module.h"
#include "platform/portable_types.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qel::host {

struct ApplicationPorts {
    std::function<ModuleHandle()> macroEngine;
    std::function<ModuleHandle()> targetGui;
    std::function<std::filesystem::path()> profile;
    // The target is stopped (the Init sheet changes what a running target
    // depends on).
    std::function<bool()> stopped;
    // Runs another command of the router (the script window's).
    std::function<bool(std::uint32_t)> runCommand;
    // Runs a script file in the script window.
    std::function<void(const std::string&)> openScript;
    // The custom-window list dialog, modal; the menu is rebuilt after it
    // whatever its result.
    std::function<void()> customWindowList;
    std::function<void()> customize;
    // The Start Up dialog, which stores the start-up function itself.
    std::function<void()> startUp;
    std::function<void()> about;
    std::function<void()> make;
    // The help topic of the window in front: a data window's own, else the
    // main window's.
    std::function<std::uint32_t()> activeHelpTopic;
    // Called after the custom windows were read again, with the entries
    // the menu shows in command order.
    std::function<void(const std::vector<lists::ListEntry>&)> customWindowsChanged;
};

// The main window's help topic.
inline constexpr std::uint32_t kMainWindowHelpTopic = 1000;

class QEL_EXPORT ApplicationCommands {
public:
    explicit ApplicationCommands(ApplicationPorts ports) : ports_(std::move(ports)) {}

    void addTo(CommandRouter& router);

    // Reads the custom windows the menu shows again ("+" entries of the
    // first 256 keys, no gaps) and tells the port; nothing is shown without
    // a macro engine.
    void BuildCustomWindowMenu();
    // The file each custom-window command runs, in command order.
    const std::vector<std::string>& customWindowFiles() const { return customWindowFiles_; }

    void runCustomWindow(std::uint32_t n) const;
    void runScriptCommand(std::uint32_t k) const;

private:
    bool macroEngineLoaded() const;

    ApplicationPorts ports_;
    std::vector<std::string> customWindowFiles_;
};

}  // namespace qel::host
