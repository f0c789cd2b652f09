/*
 * Gives C callers access to the message pump and the dialogs owned by the core frame. Each
 * function looks up the frame and forwards its arguments, keeping no state here. Text pointers may
 * be null and are replaced by empty strings before they reach the dialogs.
 */
#include "core/api/qdb.h"
#include "core/target/core_frame.h"
#include "platform/window/message_pump.h"

using qel::core::coreFrame;

extern "C" {

std::int32_t QDB_EventLoop() { return coreFrame().pump().run(qel::win::messagePump()) ? 1 : 0; }

qel::WindowHandle qdbSetToplevel(qel::WindowHandle window) {
    return coreFrame().dialogs().setToplevel(window);
}

qel::WindowHandle qdbGetToplevel() { return coreFrame().dialogs().toplevel(); }

qel::WindowHandle qdbCreateGenericDialog(qel::WindowHandle owner, const char* title,
                                         const char* message, std::int32_t maxTextLength,
                                         void (*onCancel)()) {
    // onCancel is passed on as it came, null included; only the two texts are replaced.
    return coreFrame().dialogs().createGeneric(owner, title ? title : "", message ? message : "",
                                               maxTextLength, onCancel);
}

// The second argument is accepted for the callers' sake and ignored.
void qdbRedrawGenericDialog(const char* text, std::int32_t) {
    coreFrame().dialogs().redraw(text ? text : "");
}

std::int32_t qdbDestroyGenericDialog(qel::WindowHandle dialog) {
    return coreFrame().dialogs().destroyGeneric(dialog);
}

qel::WindowHandle qdbCreateMonitorDialog(qel::WindowHandle owner) {
    return coreFrame().dialogs().createMonitorDialog(owner);
}

void qdbMonitorRedraw(std::FILE* file) { coreFrame().dialogs().monitorRedraw(file); }

}
