// The RAM monitor window's frame: its kind name and title, its "&Option"
// menu and tool bar, whose commands go to its view.
#pragma once

#include "host/frame/views/vqb_core_wnd.h"
#include "platform/portable_types.h"

#include <vector>

namespace qel::host {
class RramMonitor;
}

class QEL_EXPORT CRramWnd : public CVqbCoreWnd {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CRramWnd(QWidget* parent = nullptr);

    QString KindName() const { return m_strWndName; }
    QMenu* OptionMenu() const { return option_; }
    // Takes out what the core cannot do and the stepping commands.
    void TrimMenu(const qel::host::RramMonitor& monitor);
    // The tool bar's buttons go to the view and show its states.
    void ConnectToolBar();

private:
    void followView(QMenu* popup);
    // Runs the view's command; the buttons then show the state it left.
    void dispatch(std::uint32_t id);
    void followToolBar();

    QMenu* option_ = nullptr;
    std::vector<QAction*> toolButtons_;
};
