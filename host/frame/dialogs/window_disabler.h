// Keeps windows disabled while a stop or progress dialog exists, so that the
// user can only press the dialog's button, and enables them again on every
// way out: an explicit release, or the guard going away. Dialogs nest (a
// macro's stop dialog inside a script's): a window is enabled again only
// when the last guard that disabled it lets it go.
#pragma once

#include "platform/portable_types.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace qel::host {

class QEL_EXPORT WindowDisabler {
public:
    WindowDisabler() = default;
    ~WindowDisabler() { release(); }
    WindowDisabler(const WindowDisabler&) = delete;
    WindowDisabler& operator=(const WindowDisabler&) = delete;

    // Disables the window (nothing for null) until release.
    void disable(QWidget* window);
    // Lets every window go; each one still there that no other guard holds
    // is enabled.
    void release();

private:
    QList<QPointer<QWidget>> windows_;
};

// Pumps what waits for the user interface: the platform's posted messages,
// then Qt's events. While the target runs, one short pass stands for the
// single message that keeps a busy caller responsive without starving the
// run poll; otherwise everything waiting is delivered.
QEL_EXPORT void pumpWhileBusy(bool targetRunning);
// Whether the target runs, by the host's cached run state.
QEL_EXPORT bool targetRunning();

}  // namespace qel::host
