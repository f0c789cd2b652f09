// The data windows' context menu is the "&Option" popup of the main menu bar:
// while a data window is active its frame has merged its own one there, so
// the context menu and the menu bar offer the same commands. Commands carry
// their command id as the action's data.
#pragma once

#include "platform/portable_types.h"

#include <QString>

#include <cstdint>

class QMainWindow;
class QMenu;
class QMenuBar;
class QWidget;

namespace qel::host {

inline constexpr const char* kOptionMenuText = "&Option";

// The main window that holds the widget, else the first main window of the
// application; null when there is none.
QEL_EXPORT QMainWindow* mainWindowOf(const QWidget* widget);
// The main window's "&Option" popup, null without one.
QMenu* findOptionMenu(const QWidget* from);

// Lets the popup and every popup under it set their items' states: each
// hears aboutToShow, at once or (queued) once the event loop runs.
void announceMenu(QMenu* popup, bool queued);

// The text of the command in the popup or any popup under it: the first
// non-empty text found, its length, or 0.
int searchMenuString(const QMenu* popup, std::uint32_t commandId, QString& text);

}  // namespace qel::host
