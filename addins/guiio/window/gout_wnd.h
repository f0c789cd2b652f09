// The GUI output panel's frame: its kind name, title, menu and tool bar.
#pragma once

#include "host/frame/views/vqb_core_wnd.h"

class CGoutWnd : public CVqbCoreWnd {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CGoutWnd(QWidget* parent = nullptr);
};
