// What a newcomer does with the controls of the open windows in a desktop
// session (desktop_session.h): every button of every window's tool bar
// pressed as a person presses it, and a key bound on the Customize sheet's
// Shortcut Key page to a command of each category pressed with its window
// active. Each finding is a line of the session's report, fields separated
// by tabs:
//   button  window  label  id  verdict  detail
//   key     category  command  id  window  verdict  detail
// The verdict is "ok", "greyed" (a button its menu item greys too) or what
// went wrong; a button without a menu item passes when it changes the
// window, asks something, or the target reports an event.
#pragma once

#include <QStringList>

#include <functional>
#include <ostream>

namespace qel::host {
class CMainFrame;
}

namespace qel::host::test {

// The titles of the dialogs closed since the last call.
using AskedDialogs = std::function<QStringList()>;

void pressEveryToolButton(CMainFrame& frame, std::ostream& report, const AskedDialogs& asked);

// Keys for a "&BasicWindows" item, pressed before any window is open.
void pressWindowKeys(CMainFrame& frame, std::ostream& report, const AskedDialogs& asked);
// A key for a command of each window category, with the window active.
void pressBoundKeys(CMainFrame& frame, std::ostream& report, const AskedDialogs& asked);

}  // namespace qel::host::test
