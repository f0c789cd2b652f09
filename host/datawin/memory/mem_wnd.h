// The memory window's frame: its kind name, title, "&Option" menu with the
// pointer registers' items, and tool bar, whose commands go to the active
// memory view.
#pragma once

#include "host/frame/views/vqb_core_wnd.h"
#include "platform/portable_types.h"

class CMemwinCoreView;
class QMenu;

namespace qel::host {
class MemoryViewModel;
}

class QEL_EXPORT CMemWnd : public CVqbCoreWnd {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Memory Window";

    Q_INVOKABLE explicit CMemWnd(QWidget* parent = nullptr);

    static QMenu* WindowMenu();
    // Puts one item a pointer register into "&View", once.
    static void AddRegisterItems(const qel::host::MemoryViewModel& model);
    // "Followed Stack &Pointer..." with the followed register's name.
    static QString FollowDialogText(const qel::host::MemoryViewModel& model);
    void ConnectView(CMemwinCoreView* view);
};
