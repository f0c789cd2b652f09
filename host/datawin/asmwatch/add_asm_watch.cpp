/*
 * Passes a text from other windows on to the current watch view, running the window command
 * through the main frame's router first when no view is current.
 */
#include "host/datawin/asmwatch/add_asm_watch.h"

#include "host/datawin/asmwatch/watch_view.h"
#include "host/frame/commands/command_router.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/views/option_menu.h"

namespace {

constexpr std::uint32_t kAsmWatchWindow = 41256;

// The open view, after the window command has opened it where needed.
CWatchView* openView() {
    if (CWatchView* view = CWatchView::Current()) return view;
    if (auto* frame = qobject_cast<qel::host::CMainFrame*>(qel::host::mainWindowOf(nullptr)))
        frame->router().run(kAsmWatchWindow);
    // Asked again instead of assumed: without a main frame the command was not run at all, and the
    // result may still be null.
    return CWatchView::Current();
}

}  // namespace

void AddAsmWatch(const QString& text) {
    if (CWatchView* view = openView()) view->AddAsmWatch(text);
}

void AddBitAsmWatch(const QString& text) {
    if (CWatchView* view = openView()) view->AddBitAsmWatch(text);
}
