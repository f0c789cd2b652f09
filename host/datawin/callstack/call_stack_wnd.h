// The call stack window's frame: its kind name, title and "&Option" menu,
// whose commands go to the one call stack view. It has no tool bar.
#pragma once

#include "host/frame/views/vqb_core_wnd.h"
#include "platform/portable_types.h"

class QMenu;

class QEL_EXPORT CCallStackWnd : public CVqbCoreWnd {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CCallStackWnd(QWidget* parent = nullptr);
    static QMenu* WindowMenu();
};
