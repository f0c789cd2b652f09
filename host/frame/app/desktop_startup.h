// The desktop program's start-up: the application object prepared from the
// command line and the program file, the window hooks of the start-up order
// (the definition dialog, the main frame), the watch on the hand-over
// socket once the program runs, and the Qt-backed message pump from
// construction to the end of the shut-down order.
#pragma once

#include "host/frame/app/app_startup.h"
#include "host/frame/mainframe/main_frame.h"
#include "platform/portable_types.h"

#include <QObject>

#include <memory>
#include <string>
#include <vector>

namespace qel::host {

class HandOverWatch;
class QtMessagePump;

class QEL_EXPORT DesktopStartup {
public:
    // `programFile` is the program's own path; its folder holds the
    // definition files and its name is the application name until the
    // definition file names the product.
    DesktopStartup(CVqbCoreApp& app, const std::string& programFile,
                   const std::vector<std::string>& arguments);
    ~DesktopStartup();

    // The start-up order; 1 when the event loop is to run.
    int InitInstance();
    // The shut-down order; the program's exit code. The names of the
    // libraries freed, in order, go to `freed` when given.
    int ExitInstance(std::vector<std::string>* freed = nullptr);

    CMainFrame* frame() const { return frame_.get(); }
    AppStartup& steps() { return startup_; }

private:
    StartupHooks hooks();

    CVqbCoreApp& app_;
    bool automationOnly_ = false;
    // Before the frame, so that it outlives the windows.
    std::unique_ptr<QtMessagePump> pump_;
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<HandOverWatch> handOver_;
    AppStartup startup_;
};

}  // namespace qel::host
