// The Window menu on the frame's window area: the arrangement commands,
// enabled while a data window is open, and the list of open windows that
// ends the menu, one item per window, the current one checked.
#pragma once

#include "host/frame/commands/command_router.h"

#include <vector>

class QAction;
class QMdiArea;
class QMenu;

namespace qel::host {

// Routes cascade, the two tilings and arrange icons to the area.
void addWindowArrangeCommands(CommandRouter& router, QMdiArea* area);

// Cascades the area's windows; minimised ones stay where they are.
void cascadeSubWindows(QMdiArea* area);
// Lays the area's windows out as tiles; minimised ones stay where they are.
void tileSubWindows(QMdiArea* area, bool sideBySide);
// Puts the area's minimised windows in rows along its bottom edge.
void arrangeMinimizedSubWindows(QMdiArea* area);

// Replaces the open-window items at the end of `menu` (kept in `listed`)
// by the windows open now.
void refreshOpenWindowList(QMenu* menu, QMdiArea* area, std::vector<QAction*>& listed);

}  // namespace qel::host
