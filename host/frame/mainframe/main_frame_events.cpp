#include "host/frame/mainframe/main_frame.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/held_close.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/commands/work_refusal.h"
#include "host/frame/mainframe/after_target_work.h"
#include "host/frame/mainframe/child_windows.h"
#include "host/frame/mainframe/main_frame_support.h"
#include "host/frame/mainframe/status_texts.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "host/srcwin/script_console.h"
#include "host/srcwin/script_output.h"
#include "platform/module/module.h"
#include "platform/window/message_ids.h"
#include "platform/window/target_turn.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>

#include <climits>
#include <optional>
#include <string>

namespace qel::host {

namespace {

// The first parameter the core's target-event message carries.
constexpr win::WParam kTargetEventParameter = 0x400;

}  // namespace

namespace {

// What runs below the held close is asked to stop as the Stop command asks
// it, without the mark of the person's STOP: the exit event's handlers run
// later and must not take the close's stop for theirs. The checks of the
// work read the held close too.
void askRunningWorkToStop() {
    if (ScriptConsole* console = scriptOutput().window()) console->requestStop();
    scriptOutput().requestProgramStop();
}

}  // namespace

ClosePorts CMainFrame::closePorts() {
    CVqbCoreApp& app = vqbApp();
    ClosePorts ports;
    ports.profile = app.ProfilePath();
    ports.saveToolBar = [this, &app] {
        // Closing ends a customisation still under way.
        writeToolBarLayout(toolBarLayoutFile(app.ApplicationName()),
                           customize_ ? customize_->customizer().finish() : toolBarButtons());
    };
    ports.applicationName = app.ApplicationName();
    ports.stepRunning = [] {
        const auto& core = coreFunctions();
        return core.IN1_IsStep && core.IN1_IsStep() == 1;
    };
    ports.starting = [&app] { return app.IsInitial() != 0; };
    ports.quitFlag = [&app] { return app.GetQuitFlag() != 0; };
    ports.setQuitFlag = [&app] { app.SetQuitFlag(1); };
    ports.changedSources = changedSources_;
    ports.raiseExit = [this] {
        const auto& core = coreFunctions();
        if (core.EVT_Happen) core.EVT_Happen(static_cast<std::int32_t>(kExitEvent));
        else onTargetEvent(kExitEvent);
    };
    ports.placement = [this] { return currentPlacement(); };
    ports.toolBarStyle = [this] { return toolBarStyle_; };
    ports.stopRunTimer = [this] { runTimer_.stop(); };
    ports.saveAliases = [&app] {
        if (!app.GetVqbGuiDllInstance()) return;
        using SaveAlias = int (*)();
        if (auto save = reinterpret_cast<SaveAlias>(
                module::findEntryPoint(app.GetVqbGuiDllInstance(), "CMD_SaveAlias")))
            save();
    };
    ports.releaseExpressions = [] {
        if (const auto release = coreFunctions().CEXP_Destractor) release();
    };
    return ports;
}

void CMainFrame::holdClose() {
    setDesktopClose(DesktopClose::Held);
    askRunningWorkToStop();
    // Target work under way (a client's write or wait for a block, a load)
    // is stopped as the Stop command stops it: the core binds the STOP to
    // that work, which ends at its next command and says how far it got.
    if (win::targetTurnHeld()) {
        if (const auto stop = coreFunctions().IN1_Stop_exe) stop();
    }
    whenWorkHasReturned(this, [this] {
        closingHeld_ = true;
        close();
        closingHeld_ = false;
    });
}

void CMainFrame::closeWithoutAsking() {
    if (closingUnasked_) return;
    closingUnasked_ = true;
    closeAsksNobody();
    // A close the person began is already under way; what it asks now is
    // answered, and whatever its answer the desktop ends.
    if (desktopClose() == DesktopClose::Asking) {
        setDesktopClose(DesktopClose::Held);
        whenWorkHasReturned(this, [this] {
            if (desktopClose() != DesktopClose::Held) return;
            setDesktopClose(DesktopClose::None);
            closeAsksNobody();
            close();
        });
        return;
    }
    close();
}

void CMainFrame::carryOutClose() {
    // Not a stop request: the exit event's handlers run as at any close,
    // and a box the saves show waits for the person.
    setDesktopClose(DesktopClose::CarryingOut);
    // A frame without a profile (no start-up ran) has nothing to keep.
    if (!vqbApp().ProfilePath().empty()) finishCloseSequence(closePorts());
    destroyChildWindows(mdi_);
    // The loop ends from here: until the window goes, nothing new begins.
    setDesktopClose(DesktopClose::Closed);
    // A hidden window (a start for automation) ends no loop by closing.
    if (closingUnasked_) QCoreApplication::quit();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!closingHeld_) {
        // A close under way was asked once and is carried out once; one
        // that comes again while it is carried out (the exit event's
        // handlers let events through) asks what runs there to stop.
        if (desktopClose() != DesktopClose::None) {
            if (desktopClose() == DesktopClose::CarryingOut) askRunningWorkToStop();
            event->ignore();
            return;
        }
        CVqbCoreApp& app = vqbApp();
        // While the questions show, their loop would let a client's call
        // begin, above everything the close stops once confirmed: nothing
        // begins until the person has answered.
        std::optional<CloseAsking> asking(std::in_place);
        if (closingUnasked_) {
            keepWithoutAsking(closePorts());
        } else if (!app.ProfilePath().empty() && !runCloseChecks(closePorts())) {
            // A quit that is refused leaves no quit behind.
            app.SetQuitFlag(0);
            event->ignore();
            return;
        }
        asking.reset();
        // The checks ran where the close came; the rest waits until
        // nothing of ours runs below the event loop.
        if (workRunningBelowLoop()) {
            holdClose();
            event->ignore();
            return;
        }
    }
    carryOutClose();
    QMainWindow::closeEvent(event);
}

namespace {

std::vector<std::string> extensionList(std::int32_t (*count)(), const char* (*member)(std::int32_t)) {
    std::vector<std::string> list;
    if (!count || !member) return list;
    for (std::int32_t i = 0, n = count(); i < n; ++i) {
        if (const char* extension = member(i)) list.emplace_back(extension);
    }
    return list;
}

// The first local file of a drop; only it is handled.
std::optional<std::string> firstDroppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return std::nullopt;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) return url.toLocalFile().toStdString();
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (firstDroppedFile(event->mimeData())) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const auto path = firstDroppedFile(event->mimeData());
    if (!path) return;
    event->acceptProposedAction();
    dropFile(*path);
}

void CMainFrame::dropFile(const std::string& path) {
    // Refused whole rather than cut to a name that is not the file's.
    if (path.empty() || path.size() >= PATH_MAX) return;
    const auto& core = coreFunctions();
    LoadableExtensions loadable;
    loadable.programs = extensionList(core.ENV_Get_LOAD_ENABLE_EXT_Num, core.ENV_Get_LOAD_ENABLE_EXT_Member);
    loadable.memoryImages =
        extensionList(core.ENV_Get_LOADMEM_ENABLE_EXT_Num, core.ENV_Get_LOADMEM_ENABLE_EXT_Member);
    loadable.symbols = extensionList(core.ENV_Get_LOADSYM_ENABLE_EXT_Num, core.ENV_Get_LOADSYM_ENABLE_EXT_Member);
    if (win::targetTurnHeld()) {
        // A file the target would load cannot be, with work under way: the
        // person hears so once that work has returned, as a box now would
        // hold the work until it was answered. Any other file opens then.
        if (decideDrop(path, true, loadable, associations_).kind == DropAction::Kind::Download)
            afterTargetWork(this, [] { showRefusedWhileRunning(false); });
        else
            afterTargetWork(this, [this, path] { dropFile(path); });
        return;
    }
    const DropAction action = decideDrop(path, checkRun(false) == kTargetStopped, loadable, associations_);
    switch (action.kind) {
        case DropAction::Kind::Nothing:
            return;
        case DropAction::Kind::Download:
            if (loadFile_ && loadFile_(path, action.loadMode) != 1) showError_();
            return;
        case DropAction::Kind::OpenWindow:
            if (!router_.run(action.windowId)) return;
            break;
        case DropAction::Kind::OpenSource:
            if (!router_.run(kCmdNewSourceWindow)) return;
            break;
    }
    QMdiSubWindow* active = mdi_->activeSubWindow();
    if (!active) return;
    // The window just opened or activated receives the file.
    if (auto* child = qobject_cast<CVqbCoreWnd*>(active)) child->DropFilesInChildWnd({QString::fromStdString(path)});
    emit fileDroppedInChild(QString::fromStdString(path));
}

FrameEventPort CMainFrame::eventPort() {
    FrameEventPort port;
    port.startRunTimer = [this] { runTimer_.start(); };
    port.stopRunTimer = [this] { runTimer_.stop(); };
    port.runStopped = [this] {
        poller_.noteStopped();
        // The command-update pass comes before the views hear of the stop,
        // and with them the cached run state: without this the tool bar
        // would keep Go off and Stop on until the next pass.
        runStateCache().beforeViews(kExecutionStoppedEvent);
        SetStatusRunState(0);
    };
    port.acceptDrops = [this](bool accept) { setAcceptDrops(accept); };
    port.measure = [] { return measuredTime(coreFunctions()); };
    port.breakReason = [] { return breakCause(coreFunctions()); };
    port.showMeasure = [this](const char* text) { SetStatusMeasure(text); };
    port.showBreak = [this](const char* text) { SetStatusBreak(text); };
    port.starting = [] { return vqbApp().IsInitial() != 0; };
    port.commandUpdate = [this] { updateCommands(); };
    port.updateViews = [](long code) {
        if (CVqbDoc* document = vqbApp().GetDocument()) document->UpdateAllViews(nullptr, code);
    };
    port.commandLanguage = [](long code) {
        const ModuleHandle gui = vqbApp().GetVqbGuiDllInstance();
        if (!gui) return;
        using Happen = int (*)(std::int32_t);
        if (auto happen = reinterpret_cast<Happen>(module::findEntryPoint(gui, "CMD_Happen")))
            happen(static_cast<std::int32_t>(code));
    };
    return port;
}

RunPollerPort CMainFrame::pollerPort() {
    RunPollerPort port;
    port.now = [this] { return clock_(); };
    port.samplingInterval = [] {
        const auto& core = coreFunctions();
        return core.ENV_Get_CheckRunSampling ? core.ENV_Get_CheckRunSampling() : 0;
    };
    port.queryHeld = [] {
        const auto& core = coreFunctions();
        return (core.IN1_Is_FreeRunMode && core.IN1_Is_FreeRunMode() != 0) ||
               (core.LOAD_IsLoading && core.LOAD_IsLoading() != 0);
    };
    port.checkRun = checkRun;
    port.showRunState = [this](int running) { SetStatusRunState(running); };
    port.raiseTick = [] {
        const auto& core = coreFunctions();
        if (core.EVT_Happen) core.EVT_Happen(static_cast<std::int32_t>(kPeriodicTickEvent));
    };
    port.commandUpdate = [this] { updateCommands(); };
    return port;
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
    // Posted, not raised through the core: the program window checks its
    // file on disk, and the automation clients do not hear of it.
    // The program window may reload a changed file then: not inside target
    // work, which the activation can come in the middle of.
    QMetaObject::invokeMethod(
        this,
        [this] {
            afterTargetWork(this, [this] {
                win::sendMessage(registration_.handle(), win::kTargetEventMessage,
                                 kTargetEventParameter, kMainWindowActivatedEvent);
            });
        },
        Qt::QueuedConnection);
}

}  // namespace qel::host
