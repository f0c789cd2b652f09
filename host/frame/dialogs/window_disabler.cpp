#include "host/frame/dialogs/window_disabler.h"

#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/window/message_pump.h"

#include <QCoreApplication>

namespace qel::host {

void WindowDisabler::disable(QWidget* window) {
    if (!window) return;
    window->setEnabled(false);
    windows_.append(window);
}

void WindowDisabler::release() {
    for (const QPointer<QWidget>& window : windows_) {
        if (window) window->setEnabled(true);
    }
    windows_.clear();
}

void pumpWhileBusy(bool running) {
    win::messagePump().pumpPending();
    if (running) {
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
