// While a data window is active, its kind's "&Option" popup stands in the
// main menu bar just before "&BasicWindows"; it goes again when the window
// is deactivated.
#pragma once

class QMenu;
class QMenuBar;

namespace qel::host {

inline constexpr const char* kBasicWindowsMenuText = "&BasicWindows";

// Inserts the popup before "&BasicWindows" (searched from the bar's second
// item on); false, with nothing changed, when the bar has no such item.
bool mergeWindowMenu(QMenuBar* bar, QMenu* popup);
// Removes the item just before "&BasicWindows"; false without one.
bool unmergeWindowMenu(QMenuBar* bar);

}  // namespace qel::host
