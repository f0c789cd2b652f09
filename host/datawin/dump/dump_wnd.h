// The dump window's frame: its kind name, title, "&Option" menu and tool
// bar, whose commands go to the active dump view.
#pragma once

#include "host/frame/views/vqb_core_wnd.h"
#include "platform/portable_types.h"

class CDumpView;
class QMenu;

class QEL_EXPORT CDumpWnd : public CVqbCoreWnd {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Dump Window";

    Q_INVOKABLE explicit CDumpWnd(QWidget* parent = nullptr);

    // The kind's menu, made once and shared by its frames; its first popup
    // is "&Option".
    static QMenu* WindowMenu();
    // The tool bar's buttons run the view's commands and show its states.
    void ConnectView(CDumpView* view);
};
