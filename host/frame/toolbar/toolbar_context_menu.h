// The popup a tool bar shows on a right click, the same for the main tool
// bar and a data window's: "Flat style", "Text labels", "Labels on right
// side" and "Customize...", each run as the owner's command of that id.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <functional>

class QMenu;
class QWidget;

namespace qel::host {

struct ToolBarMenuCommands {
    std::uint32_t flat;
    std::uint32_t labels;
    std::uint32_t labelsRight;
    std::uint32_t customize;
};

struct ToolBarMenuPorts {
    std::function<bool(std::uint32_t id)> enabled;
    std::function<bool(std::uint32_t id)> checked;
    std::function<void(std::uint32_t id)> run;
};

// A menu owned by `owner`, deleted once it closes; the states are the ones
// the commands have when it is made.
QEL_EXPORT QMenu* makeToolBarContextMenu(QWidget* owner, const ToolBarMenuCommands& commands, ToolBarMenuPorts ports);

}  // namespace qel::host
