// The register window's frame: its kind name, title and "&Option" menu,
// whose commands go to the open register view.
#pragma once

#include "host/frame/views/vqb_core_wnd.h"
#include "platform/portable_types.h"

class QMenu;

class QEL_EXPORT CRegWnd2 : public CVqbCoreWnd {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CRegWnd2(QWidget* parent = nullptr);
    static QMenu* WindowMenu();
    // The "&Option" popup loses the radix step and gains the items of the
    // definition file's mode at its top, once.
    static void InsertModeItems(int mode);
};
