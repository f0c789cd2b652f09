// The GUI input panel's frame: its kind name, title, menu and tool bar.
#pragma once

#include "host/frame/views/vqb_core_wnd.h"

class CGinWnd : public CVqbCoreWnd {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CGinWnd(QWidget* parent = nullptr);
};
