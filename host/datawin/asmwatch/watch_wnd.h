// The ASM watch window's frame: its kind name, title, "&Option" menu and
// tool bar, whose commands go to the one ASM watch view.
#pragma once

#include "host/frame/views/vqb_core_wnd.h"
#include "platform/portable_types.h"

class QMenu;

class QEL_EXPORT CWatchWnd : public CVqbCoreWnd {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CWatchWnd(QWidget* parent = nullptr);

    // The kind's menu, made once and shared by its frames for the rest of
    // the program; its first popup is "&Option".
    static QMenu* WindowMenu();
    // Connects the tool bar's buttons to the view; after OnCreate.
    void ConnectToolBar();
    // As the first view shows: the radix toggle keeps only its key, and the
    // RAM-monitor items the target does not offer go.
    static void TrimWindowMenu();
};
