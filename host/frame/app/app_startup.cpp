/*
 * Runs the program's start-up as a table of named steps and its shut-down as one fixed sequence.
 * InitInstance walks the table until a step answers something other than GoOn or a close is
 * waiting, and keeps that step's name in endedAt_, which failureReason turns into words. The steps
 * share the application object, the hooks and the core library's function table, so steps that
 * call coreFunctions() depend on loadModules and bindCore having gone before. ExitInstance can
 * follow a start that stopped early, so it tests core entries for null before calling them and
 * saves only what that start is entitled to write.
 */
#include "host/frame/app/app_startup.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/app/held_close.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/app/run_state.h"
#include "host/frame/shortcuts/startup_shortcuts.h"
#include "platform/module/missing_entry_point.h"
#include "platform/module/proc_binder.h"
#include "platform/settings/private_profile.h"
#include "platform/window/target_turn.h"

#include <string_view>
#include <vector>

namespace qel::host {
namespace {

// A service number for IN1_Get_service_info. openProgramWindow opens the window only when the
// answer is 0.
constexpr std::int32_t kProgramWindowOptional = 1018;
// The event number reportRunningTarget passes to EVT_Happen.
constexpr std::int32_t kExecutionStarted = 1001;
// Buffers are made one byte larger than these sizes, so that the last byte can be forced to zero
// after the core has filled them.
constexpr std::size_t kSearchPathSize = 4096;
constexpr std::size_t kScriptNameSize = 1024;

// Binds one entry point of the target GUI library and calls it; the binder
// reports a missing name.
StepResult callTargetGui(ModuleHandle gui, const char* name) {
    using Entry = int (*)();
    Entry entry = nullptr;
    try {
        // Writes the address into entry, which is why entry is declared outside the try block and
        // called after it.
        module::ProcBinder(entry, gui, name);
    } catch (const module::MissingEntryPoint&) {
        // A missing name becomes an ordinary failed step here, so the exception does not leave
        // InitInstance and callers see the same result as when the entry itself answers 0.
        return StepResult::End;
    }
    // The library's entry points answer nonzero for success.
    return entry() ? StepResult::GoOn : StepResult::End;
}

}  // namespace

// The application is held by reference and must outlive this object; the hooks are owned here.
AppStartup::AppStartup(CVqbCoreApp& app, StartupHooks hooks)
    : app_(app), hooks_(std::move(hooks)) {}

// Carries out the steps in table order. The first that does not answer GoOn decides the return
// value: Done gives 1, End gives 0. When all have run, result_ is returned, which resumeWindows
// may have set.
int AppStartup::InitInstance() {
    struct Named {
        const char* name;
        // A pointer to member, so the table can be static and constexpr while each call is still
        // made on this object.
        StepResult (AppStartup::*step)();
    };
    // The order matters: a step may use what an earlier one loaded, bound or read. The names are
    // also keys for failureReason, so a step renamed here must be renamed in kReasons too.
    // checkQuit stands twice, after the start-up script and after the download, so that a quit
    // flagged during the script prevents the download and one flagged by then prevents the windows
    // from being reopened.
    static constexpr Named kSteps[] = {
        {"registerComServer", &AppStartup::registerComServer},
        {"loadModules", &AppStartup::loadModules},
        {"bindCore", &AppStartup::bindCore},
        {"connectTransport", &AppStartup::connectTransport},
        {"initLoader", &AppStartup::initLoader},
        {"initTargetGui", &AppStartup::initTargetGui},
        {"connectAutomation", &AppStartup::connectAutomation},
        {"initErrors", &AppStartup::initErrors},
        {"initExpressions", &AppStartup::initExpressions},
        {"initCommands", &AppStartup::initCommands},
        {"readRecentDownloads", &AppStartup::readRecentDownloads},
        {"setSourceSearchPath", &AppStartup::setSourceSearchPath},
        {"setWatchStrings", &AppStartup::setWatchStrings},
        {"createWindowTemplates", &AppStartup::createWindowTemplates},
        {"createMainFrame", &AppStartup::createMainFrame},
        {"loadShortcutKeys", &AppStartup::loadShortcutKeys},
        {"showMainFrame", &AppStartup::showMainFrame},
        {"readResume", &AppStartup::readResume},
        {"openProgramWindow", &AppStartup::openProgramWindow},
        {"runStartupScript", &AppStartup::runStartupScript},
        {"checkQuit", &AppStartup::checkQuit},
        {"loadProgram", &AppStartup::loadProgram},
        {"checkQuit", &AppStartup::checkQuit},
        {"resumeWindows", &AppStartup::resumeWindows},
        {"finishStartup", &AppStartup::finishStartup},
        {"reportRunningTarget", &AppStartup::reportRunningTarget},
    };
    // Both are reset so that a further call does not report the outcome of an earlier one.
    result_ = 1;
    endedAt_.clear();
    // A start that ends before it knows whether it is the running
    // instance (a library missing, no link) writes what it learnt, as one
    // that goes on; one that handed its request over writes nothing.
    struct HeldWrites {
        // A destructor does the writing because the loop below has a return of its own: every way
        // out of the function passes through here.
        CVqbCoreApp& app;
        ~HeldWrites() {
            if (!app.HandOverOutcome()) app.WriteHeldStartupWrites();
        }
    } const heldWrites{app_};
    for (const Named& step : kSteps) {
        StepResult outcome = StepResult::GoOn;
        {
            // Each step a delivery of its own: a reply that the exported
            // frame primitives leave owed in one (a program resumed with its
            // windows) is given up as the step returns, as a handler's is,
            // rather than held for the whole start-up, whose later steps'
            // pumps serve the clients.
            const win::EventDelivery asDelivery;
            // The step runs inside the inner block, so its delivery has ended before closeHeld()
            // is asked below.
            outcome = (this->*step.step)();
        }
        // A close that came while a step ran is carried out from the event
        // loop: the steps after it are left, as after a quit.
        if (outcome == StepResult::GoOn && closeHeld()) outcome = StepResult::Done;
        if (outcome == StepResult::GoOn) continue;
        // The name is kept for Done as well as End. A start for automation, for example, returns 1
        // with endedAt_ set to "connectAutomation", so a name that is not empty does not by itself
        // mean failure.
        endedAt_ = step.name;
        return outcome == StepResult::Done ? 1 : 0;
    }
    // Reached only when every step said GoOn, with endedAt_ still empty. A 0 here can come only
    // from the resumeWindows hook.
    return result_;
}

StepResult AppStartup::registerComServer() {
    // An empty hook counts as success; only a hook that is set and answers false ends start-up.
    if (hooks_.registerAutomationServer && !hooks_.registerAutomationServer())
        return StepResult::End;
    return StepResult::GoOn;
}

StepResult AppStartup::loadModules() {
    // The chooser and the state of the Ctrl key come from the desktop program, so this step needs
    // no window code of its own.
    return app_.LoadModules(hooks_.chooseDefinition, hooks_.ctrlHeld) ? StepResult::GoOn
                                                                      : StepResult::End;
}

// Must come before the first step that calls through coreFunctions(), which is connectTransport.
StepResult AppStartup::bindCore() {
    return app_.BindCoreEntryPoints() ? StepResult::GoOn : StepResult::End;
}

StepResult AppStartup::connectTransport() {
    // Hands the core the transport library's handle, so the modules must be loaded by now. A zero
    // answer ends start-up.
    return coreFunctions().ENV_SetParlexInstance(app_.GetParlexDllInstance()) ? StepResult::GoOn
                                                                              : StepResult::End;
}

StepResult AppStartup::initLoader() {
    // No result is looked at, so this step cannot end start-up.
    coreFunctions().LOAD_Init();
    return StepResult::GoOn;
}

StepResult AppStartup::initTargetGui() {
    // When this fails, failureReason prefers the text in TargetStartFailure() to its own general
    // sentence.
    return callTargetGui(app_.GetVqbGuiDllInstance(), "VqbInitInstance");
}

StepResult AppStartup::connectAutomation() {
    // The connection is started before automationOnly is tested, so a start for automation has it
    // too. That start then ends with Done, and everything from initErrors on, the main window
    // included, is left out.
    coreFunctions().EVT_ConnectionStartCOM();
    return hooks_.automationOnly ? StepResult::Done : StepResult::GoOn;
}

StepResult AppStartup::initErrors() {
    try {
        ERR_Init();
    } catch (const module::MissingEntryPoint&) {
        // The target GUI library lacks its error table: the binder said so.
        return StepResult::End;
    }
    return StepResult::GoOn;
}

StepResult AppStartup::initExpressions() {
    coreFunctions().EXP_Init();
    return StepResult::GoOn;
}

StepResult AppStartup::initCommands() {
    // CMD_Init belongs to the target GUI library, not to the core's table, so it is bound here at
    // the moment of the call.
    const StepResult result = callTargetGui(app_.GetVqbGuiDllInstance(), "CMD_Init");
    // The only place the flag is set. It stays false when start-up ends before this step, which is
    // what commandsStarted() tells its callers.
    commandsStarted_ = result == StepResult::GoOn;
    return result;
}

StepResult AppStartup::readRecentDownloads() {
    // Stays 0 when the core's reader is not bound.
    std::int32_t count = 0;
    if (const auto read = coreFunctions().ENV_Read_DownLoadRecentFileNum) read(&count);
    auto& recent = app_.RecentDownloads();
    // The settings file and the list's size are set first, so that ReadList knows where to read
    // and how much to keep.
    recent.SetProfile(app_.ProfilePath());
    recent.SetSize(count, app_.IsInitial() != 0);
    recent.ReadList();
    return StepResult::GoOn;
}

StepResult AppStartup::setSourceSearchPath() {
    // Zero-filled, so a path the core leaves unwritten reads as an empty string.
    std::vector<char> paths(kSearchPathSize + 1, '\0');
    const auto& core = coreFunctions();
    core.ENV_Read_Path(paths.data());
    // Ends the text inside the buffer whatever the core wrote: at most 4096 characters are passed
    // on.
    paths.back() = '\0';
    core.LOAD_SetSearchPath(paths.data());
    return StepResult::GoOn;
}

StepResult AppStartup::setWatchStrings() {
    const settings::PrivateProfile profile(app_.ProfilePath());
    // A missing key reads as 0. ExitInstance writes the core's current value back under the same
    // section and key.
    coreFunctions().CEXP_Set_Disp_String(profile.getInt("OTHER", "CWATCH_DISPSTRING", 0));
    return StepResult::GoOn;
}

StepResult AppStartup::createWindowTemplates() {
    app_.CreateWindowTemplates();
    return StepResult::GoOn;
}

StepResult AppStartup::createMainFrame() {
    // As with registerComServer, an empty hook passes and only an answer of false ends start-up.
    if (hooks_.createMainFrame && !hooks_.createMainFrame()) return StepResult::End;
    return StepResult::GoOn;
}

StepResult AppStartup::loadShortcutKeys() {
    // Without a settings file no shortcuts are loaded, but the accelerator table is still built.
    // Loading comes first because the table is built from the application's shortcuts.
    if (!app_.ProfilePath().empty())
        loadStartupShortcuts(app_.Shortcuts(), app_.ProfilePath(), app_.ProgramFolder());
    app_.BuildAccelTable();
    return StepResult::GoOn;
}

StepResult AppStartup::showMainFrame() {
    // The frame is shown before its status panes are filled.
    if (hooks_.showMainFrame) hooks_.showMainFrame();
    if (hooks_.showStatus) hooks_.showStatus();
    return StepResult::GoOn;
}

StepResult AppStartup::readResume() {
    std::int32_t resume = 0;
    coreFunctions().ENV_Read_Resume(&resume);
    // Kept in the application for resumeWindows, which runs several steps later, and cleared by
    // finishStartup.
    app_.SetResume(resume);
    return StepResult::GoOn;
}

StepResult AppStartup::openProgramWindow() {
    // The core is asked first, so its answer is fetched even when no hook is set.
    if (coreFunctions().IN1_Get_service_info(kProgramWindowOptional) == 0 &&
        hooks_.openProgramWindow)
        hooks_.openProgramWindow();
    return StepResult::GoOn;
}

StepResult AppStartup::runStartupScript() {
    // A script named on the command line runs from memory: it is never
    // written to the settings, so a crash cannot leave it to run next time.
    std::string script;
    // A script from the command line replaces the one in the settings for this run; the settings
    // are then not consulted.
    if (app_.Options().scriptGiven) {
        script = app_.Options().startupScript;
    } else {
        std::vector<char> name(kScriptNameSize + 1, '\0');
        coreFunctions().ENV_Get_ScriptInitFile(name.data());
        // Ends the name within the buffer, at 1024 characters at most, before it is read as a
        // string.
        name.back() = '\0';
        script = name.data();
    }
    if (!script.empty() && hooks_.runStartupScript) hooks_.runStartupScript(script);
    return StepResult::GoOn;
}

StepResult AppStartup::checkQuit() {
    // Only the value 1 counts as a quit. Done rather than End makes InitInstance return 1, so the
    // event loop is still entered.
    return app_.GetQuitFlag() == 1 ? StepResult::Done : StepResult::GoOn;
}

StepResult AppStartup::loadProgram() {
    // Starts true so that nothing to download, or no hook to do it, is not shown as an error.
    bool loaded = true;
    // A file named on the command line takes precedence: the AutoLoad setting is read only when
    // there is none.
    if (!app_.Options().loadFile.empty()) {
        if (hooks_.loadProgram) loaded = hooks_.loadProgram(app_.Options().loadFile);
    } else {
        std::int32_t autoLoad = 0;
        coreFunctions().ENV_Read_AutoLoad(&autoLoad);
        if (autoLoad == 1 && hooks_.autoLoad) loaded = hooks_.autoLoad();
    }
    // A download the desktop's close cancelled is no failure to show.
    if (!loaded && !closeHeld()) ERR_DispErrMsg();
    // A failed download is shown but does not end start-up; the program goes on without it.
    return StepResult::GoOn;
}

StepResult AppStartup::resumeWindows() {
    result_ = 1;
    // The hook's answer becomes InitInstance's return value, yet the step itself says GoOn. With
    // an answer of 0, finishStartup and reportRunningTarget still run, and only then does
    // InitInstance return 0.
    if (app_.IsResume() == 1 && hooks_.resumeWindows) result_ = hooks_.resumeWindows();
    return StepResult::GoOn;
}

StepResult AppStartup::finishStartup() {
    // Cleared only now because resumeWindows tests it.
    app_.SetResume(0);
    // ExitInstance writes the recent downloads only when this flag is 0, so a start that ends
    // earlier with the flag still set leaves the saved list alone.
    app_.SetInitial(0);
    if (app_.Options().editRequest && hooks_.openEditFile) hooks_.openEditFile();
    return StepResult::GoOn;
}

StepResult AppStartup::reportRunningTarget() {
    // Preset to stopped, so nothing is reported if the check leaves the value untouched.
    std::int32_t state = kTargetStopped;
    VQB_Check_run(&state, 0);
    // Tells the core that execution has begun when the target was already running as the program
    // started.
    if (state == kTargetRunning) coreFunctions().EVT_Happen(kExecutionStarted);
    return StepResult::GoOn;
}

// Chooses the most exact text available: the target library's own reason, then the sentence for
// the step, then one for a start that ran all its steps, and last the bare step name.
std::string AppStartup::failureReason() const {
    struct Reason {
        std::string_view step;
        std::string_view words;
    };
    // Keys must match the names in InitInstance's table exactly. A step without a row falls
    // through to the last line, so bindCore has its own sentence while loadProgram would give
    // "start-up ended at loadProgram".
    static constexpr Reason kReasons[] = {
        {"registerComServer", "the automation server could not be registered"},
        {"loadModules", "no definition file was chosen, or a library it names did not load"},
        {"bindCore", "the core library lacks functions the program needs"},
        {"connectTransport", "the core library did not take the transport library"},
        {"initTargetGui", "the target was not started (no MCU file, no link to the target, or the settings "
                          "were cancelled)"},
        {"initErrors", "the target GUI library has no error table"},
        {"initCommands", "the command language did not start"},
        {"createMainFrame", "the main window could not be made"},
    };
    // The target GUI library knows which of its steps failed.
    if (endedAt_ == "initTargetGui" && !app_.TargetStartFailure().empty())
        return "the target was not started: " + app_.TargetStartFailure();
    for (const Reason& reason : kReasons)
        if (reason.step == endedAt_) return std::string(reason.words);
    // With no step name, InitInstance went through the whole table, and its 0 came from
    // resumeWindows.
    if (endedAt_.empty()) return "the windows of the last session could not be reopened";
    return "start-up ended at " + endedAt_;
}

// The order is settings first, then the document and the instance, then the accelerators, and the
// libraries last, because the earlier parts still call into them.
int AppStartup::ExitInstance(std::vector<std::string>* freed) {
    const auto& core = coreFunctions();
    // Null when start-up ended before the core's functions were bound, or when binding stopped at
    // an earlier name.
    if (core.IN1_Clear_OnExit) core.IN1_Clear_OnExit();
    // Set before DeleteDocument() below; there may be no document after an early end.
    if (CVqbDoc* document = app_.GetDocument()) document->SetAutoDelete(true);
    // A start that handed its request to the running instance writes no
    // settings: they are that instance's.
    const bool handedOver = app_.HandOverOutcome().has_value();
    // Needs the core's getter to be bound, a settings file to write to, and no hand-over to a
    // running instance.
    if (core.CEXP_Get_Disp_String && !app_.ProfilePath().empty() && !handedOver) {
        settings::PrivateProfile(app_.ProfilePath())
            .putInt("OTHER", "CWATCH_DISPSTRING", core.CEXP_Get_Disp_String());
    }
    // Skipped while the initial flag is still set, since start-up then did not reach finishStartup
    // and the list in memory may never have been read.
    if (app_.IsInitial() == 0 && !app_.ProfilePath().empty()) {
        app_.RecentDownloads().WriteList();
        app_.RecentDownloads().WriteCount();
    }
    app_.DeleteDocument();
    app_.ReleaseInstance();
    // The hook runs whenever it is set, even if the core is not bound. The core's accelerator data
    // is cleared only if a table was really destroyed, so that it keeps no reference to it.
    if (hooks_.releaseAccelerators && hooks_.releaseAccelerators() && core.EVT_SetAccelData)
        core.EVT_SetAccelData(nullptr, nullptr);
    // Last, because the function pointers used above lead into these libraries. The caller's list,
    // which may be null, is passed straight on.
    app_.FreeLibraries(freed);
    return 0;
}

}  // namespace qel::host
