/*
 * Keeps one table, shared by all guards, of how many holds each disabled window has, and pumps
 * waiting events for busy callers. Disabling adds a hold and remembers the window in the guard;
 * releasing takes the guard's holds back and enables a window when its count reaches zero.
 */
#include "host/frame/dialogs/window_disabler.h"

#include "host/frame/app/held_close.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/window/message_pump.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace qel::host {

namespace {

// How many guards hold each window; a window that went drops out.
struct Hold {
    QPointer<QWidget> window;
    int guards = 0;
};

std::vector<Hold>& holds() {
    static std::vector<Hold> all;
    return all;
}

Hold* holdOf(QWidget* window) {
    auto& all = holds();
    // Entries of deleted windows go first. The pointer returned leads into the vector, so it must
    // not be kept across a later change to the table.
    std::erase_if(all, [](const Hold& h) { return h.window.isNull(); });
    const auto found = std::find_if(all.begin(), all.end(), [window](const Hold& h) { return h.window == window; });
    return found == all.end() ? nullptr : &*found;
}

}  // namespace

void WindowDisabler::disable(QWidget* window) {
    if (!window) return;
    Hold* hold = holdOf(window);
    if (!hold) hold = &holds().emplace_back(Hold{window, 0});
    ++hold->guards;
    window->setEnabled(false);
    windows_.append(window);
}

void WindowDisabler::release() {
    for (const QPointer<QWidget>& window : windows_) {
        if (!window) continue;
        Hold* hold = holdOf(window);
        // A window disabled twice by one guard is in windows_ twice: the first pass lowers 2 to 1
        // and skips, the second reaches 0 and enables it.
        if (hold && --hold->guards > 0) continue;
        std::erase_if(holds(), [&window](const Hold& h) { return h.window == window; });
        window->setEnabled(true);
    }
    windows_.clear();
}

void pumpWhileBusy(bool running) {
    const WorkBelowLoop below;
    win::messagePump().pumpPending();
    if (running) {
        // The limit of 1 millisecond brings the caller back to its polling soon, even when events
        // keep arriving.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    } else {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

bool targetRunning() {
    // Without a core nothing can run.
    if (!vqbApp().GetVqbDllInstance()) return false;
    std::int32_t state = 0;
    VQB_Check_run(&state, 0);
    return state == kTargetRunning;
}

}  // namespace qel::host
