#include "host/frame/mainframe/main_frame.h"
#include "host/frame/views/screen_limit.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/app/held_close.h"
#include "host/frame/mainframe/main_frame_support.h"
#include "host/frame/resume/resume_windows.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "platform/settings/private_profile.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

namespace qel::host {

void CMainFrame::watchCommandChanges() {
    idleUpdate_.setSingleShot(true);
    idleUpdate_.setInterval(0);
    connect(&idleUpdate_, &QTimer::timeout, this, [this] { updateCommands(); });
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this] { idleUpdate_.start(); });
    QCoreApplication::instance()->installEventFilter(this);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // A command run from a menu, a button or a key changes states (the
    // editor mode, a window's), as does a window closing; neither timers
    // nor paints nor the mouse's moves do.
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::Close:
        if (!idleUpdate_.isActive()) idleUpdate_.start();
        break;
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

WindowCommandPorts CMainFrame::windowCommandPorts() {
    WindowCommandPorts ports;
    // A kind's template names its view class; a kind whose window code is
    // not built in has none, and its windows are still looked for by the
    // class name the kinds' table gives.
    ports.activate = [](const WindowKind& kind) {
        CVqbCoreApp& app = vqbApp();
        if (const CVqbDocTemplate* made = app.GetDocTemplate(kind.id))
            return app.ActiveMDIChildFrame(made->GetViewClass());
        return app.ActiveMDIChildFrameByName(kind.viewClass);
    };
    ports.count = [](const WindowKind& kind) {
        const CVqbCoreApp& app = vqbApp();
        if (const CVqbDocTemplate* made = app.GetDocTemplate(kind.id))
            return app.CountOpenMDIChildFrame(made->GetViewClass());
        return app.CountOpenMDIChildFrameByName(kind.viewClass);
    };
    ports.create = [](const WindowKind& kind) {
        CVqbCoreApp& app = vqbApp();
        return app.CreateMDIChildFrame(app.GetDocTemplate(kind.id));
    };
    ports.service = [](std::int32_t number) {
        const auto& core = coreFunctions();
        return core.IN1_Get_service_info ? core.IN1_Get_service_info(number) : 0;
    };
    ports.running = [] { return commandRunState() == kTargetRunning; };
    ports.showError = [](int number, const std::string& name) { ERR_DispErrMsg(number, name.c_str()); };
    ports.beep = [] { ERR_Beep(); };
    return ports;
}

void CMainFrame::RestoreFrameState() {
    CVqbCoreApp& app = vqbApp();
    if (app.ProfilePath().empty()) return;
    const settings::PrivateProfile profile(app.ProfilePath());
    applyToolBarStyle(readToolBarStyle(app.ProfilePath()));
    const auto placement = parseFramePlacement(profile.getString("Resume", app.ApplicationName() + "Window", ""));
    if (!placement) return;
    const QRect normal =
        limitToPrimaryScreen(placement->left(), placement->top(), std::int64_t(placement->right()) - placement->left(),
                             std::int64_t(placement->bottom()) - placement->top());
    bool onScreen = false;
    for (const QScreen* screen : QGuiApplication::screens())
        onScreen |= normal.isValid() && screen->availableGeometry().intersects(normal);
    // Saved on a screen that is gone: the default placement.
    if (!onScreen) return;
    setGeometry(normal);
    maximizeAtStart_ = placement->showCommand() == kShowMaximized;
    toolBar_->setVisible(placement->toolBarShown());
    statusBar()->setVisible(placement->statusBarShown());
}

FramePlacement CMainFrame::currentPlacement() const {
    FramePlacement placement;
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    const std::int32_t show = isMinimized() ? kShowRestore : isMaximized() ? kShowMaximized : 1;
    placement.values = {44, 0, show, -1, -1, -1, -1, normal.left(), normal.right() + 1, normal.top(),
                        normal.bottom() + 1, toolBar_->isHidden() ? 0 : 1, statusBar()->isHidden() ? 0 : 1};
    return placement;
}

int CMainFrame::ResumeWindows() {
    const settings::PrivateProfile profile(vqbApp().ProfilePath());
    const std::string saved = profile.getString("Resume", "WindowID", "");
    for (const std::uint32_t id : windowsToReopen(saved, [this](std::uint32_t command) {
             return router_.has(command);
         })) {
        // The rest stay as the last session saved them.
        if (closeHeld()) return 1;
        router_.run(id);
    }
    // A maximised child fills the area again with its restored layout.
    if (QMdiSubWindow* active = mdi_->activeSubWindow(); active && active->isMaximized()) {
        active->showNormal();
        active->showMaximized();
    }
    return 1;
}

}  // namespace qel::host
