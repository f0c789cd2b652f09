// The RAM monitor window's frame: its kind name and title.
#pragma once

#include "host/frame/views/vqb_core_wnd.h"
#include "platform/portable_types.h"

class QEL_EXPORT CRramWnd : public CVqbCoreWnd {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CRramWnd(QWidget* parent = nullptr);
};
