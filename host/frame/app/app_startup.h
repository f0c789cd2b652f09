// The program's start-up and shut-down orders, each step a named function,
// so that the order runs and is tested without a display. The desktop
// program supplies what only windows can do (the definition-file dialog, the
// main frame, the windows start-up opens) as hooks; a hook left empty is a
// step with nothing to do.
#pragma once

#include "host/frame/app/vqb_core_app.h"
#include "platform/portable_types.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qel::host {

// What a step tells the order: go on, end start-up (failed), or end it
// successfully here (the program runs without the remaining steps).
enum class StepResult { GoOn, End, Done };

struct StartupHooks {
    CVqbCoreApp::DefinitionChooser chooseDefinition;
    bool ctrlHeld = false;
    // Started for automation only: start-up ends after the automation
    // connection, without a main window.
    bool automationOnly = false;
    // The automation server's registration; false ends start-up.
    std::function<bool()> registerAutomationServer;
    std::function<bool()> createMainFrame;
    std::function<void()> showMainFrame;
    // The measured time and the break reason for the main frame's panes.
    std::function<void()> showStatus;
    std::function<void()> openProgramWindow;
    // Opens the Script window and runs the file.
    std::function<void(const std::string& script)> runStartupScript;
    // Downloads the file (-LOAD); false when it failed.
    std::function<bool(const std::string& file)> loadProgram;
    // Downloads the remembered program; false when it failed.
    std::function<bool()> autoLoad;
    // Reopens the windows of the last session; its result is start-up's.
    std::function<int()> resumeWindows;
    std::function<void()> openEditFile;
    // Destroys the application's accelerator table; true when there was one.
    std::function<bool()> releaseAccelerators;
};

class QEL_EXPORT AppStartup {
public:
    AppStartup(CVqbCoreApp& app, StartupHooks hooks);

    // InitInstance: every step in order; 1 when the program is to run its
    // event loop, 0 when it is to end (after ExitInstance).
    int InitInstance();
    // ExitInstance: saves what remains and frees the libraries; safe after
    // any early end of start-up. The names of the libraries freed, in order,
    // go to `freed` when given.
    int ExitInstance(std::vector<std::string>* freed = nullptr);

    // The steps, in order.
    StepResult registerComServer();
    StepResult loadModules();
    StepResult bindCore();
    StepResult connectTransport();
    StepResult initLoader();
    StepResult initTargetGui();
    StepResult connectAutomation();
    StepResult initErrors();
    StepResult initExpressions();
    StepResult initCommands();
    StepResult readRecentDownloads();
    StepResult setSourceSearchPath();
    StepResult setWatchStrings();
    // One template for every built-in window kind whose classes exist.
    StepResult createWindowTemplates();
    StepResult createMainFrame();
    StepResult loadShortcutKeys();
    StepResult showMainFrame();
    StepResult readResume();
    StepResult openProgramWindow();
    StepResult runStartupScript();
    StepResult checkQuit();
    StepResult loadProgram();
    StepResult resumeWindows();
    StepResult finishStartup();
    StepResult reportRunningTarget();

    // The name of the step start-up ended at; empty while none has.
    const std::string& endedAt() const { return endedAt_; }
    // Why InitInstance returned 0, in words for standard error: the boxes
    // that said so in detail may already be closed, or never seen.
    std::string failureReason() const;
    // Whether the command language started (CMD_Init): a start for
    // automation ends before it, and a command line run then would call
    // through entry points it never bound.
    bool commandsStarted() const { return commandsStarted_; }

private:
    CVqbCoreApp& app_;
    StartupHooks hooks_;
    int result_ = 1;
    std::string endedAt_;
    bool commandsStarted_ = false;
};

}  // namespace qel::host
