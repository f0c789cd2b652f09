#include "host/frame/mainframe/main_frame.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/commands/work_refusal.h"
#include "host/frame/commands/qt_prompt_port.h"
#include "host/frame/app/held_close.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/errors/error_snapshot.h"
#include "host/frame/mainframe/brief_target_work.h"
#include "host/frame/mainframe/child_windows.h"
#include "host/frame/mainframe/commands_after_brief_work.h"
#include "host/frame/mainframe/main_frame_support.h"
#include "host/frame/mainframe/status_texts.h"
#include "host/frame/mainframe/window_menu.h"
#include "host/frame/rundialogs/go_option_dlg.h"
#include "host/frame/rundialogs/run_count_dlg.h"
#include "host/frame/rundialogs/scope_dlg.h"
#include "host/frame/savefiles/save_disasm_dlg.h"
#include "host/frame/savefiles/upload_dlg.h"
#include "host/frame/shortcuts/virtual_keys.h"
#include "host/frame/templates/recent_downloads.h"
#include "host/frame/views/dropped_files.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "host/srcwin/script_output.h"
#include "platform/settings/private_profile.h"
#include "platform/window/message_ids.h"
#include "platform/window/target_turn.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>
#include <QShortcut>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>

#include <algorithm>
#include <chrono>

namespace qel::host {

namespace {

std::uint32_t steadyMilliseconds() {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// Long enough to be read after the click, short enough not to stand
// for a later state.
constexpr std::uint32_t kRefusalShownFor = 5000;

// Set while the person's command is weighed: it sees the target as work
// leaves it, where the look keeps the target's own state.
bool weighingPersonsCommand = false;

int editCount() {
    const auto& core = coreFunctions();
    return core.SRCINFO_Edit_GetNumOfEdit ? core.SRCINFO_Edit_GetNumOfEdit() : 0;
}

}  // namespace

std::int32_t commandRunState() {
    if (briefWorkHolds() && !weighingPersonsCommand) return runStateForLook(kTargetStopped);
    return CommandsFollowWork::workHolds() ? kTargetRunning : checkRun(false);
}

bool workUnderWayForCommands() {
    if (briefWorkHolds() && !weighingPersonsCommand) return false;
    return CommandsFollowWork::workHolds() || win::targetTurnHeld();
}

std::int32_t checkRun(bool force) {
    const auto& core = coreFunctions();
    if (!core.IN1_Check_run || !core.IN1_IsStep || !core.IN1_Check_running) return kTargetStopped;
    std::int32_t state = kTargetStopped;
    VQB_Check_run(&state, force ? 1 : 0);
    return state;
}

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent),
      panes_(editCount),
      events_(FrameEventPort{}),
      clock_(steadyMilliseconds),
      poller_(RunPollerPort{}),
      associations_([] {
          const CVqbCoreApp& app = vqbApp();
          return app.ProgramFolder() / (app.ApplicationName() + ".fef");
      }),
      showError_([] { ERR_DispErrMsg(); }) {
    setWindowTitle("Qelvar");
    resize(1024, 768);
    mdi_ = new QMdiArea(this);
    setCentralWidget(mdi_);
    // Windows of every kind open here, whoever asks for them.
    vqbApp().SetMDIClient(mdi_);

    DebugCommandHooks hooks;
    hooks.commandUpdate = [this] { updateCommands(); };
    hooks.waitCursor = [](bool on) {
        if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
    };
    hooks.showError = [this] { showError_(); };
    hooks.sourceStepping = [] { return vqbApp().SourceStepping() != 0; };
    // Commands see the target as running while work holds it.
    hooks.checkRun = [](bool force) { return force ? checkRun(true) : commandRunState(); };
    hooks.workUnderWay = [] { return workUnderWayForCommands(); };
    hooks.askGoAddress = [this]() -> std::optional<std::uint32_t> {
        CGoOptionDlg dialog(this);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.Address();
    };
    hooks.askCount = [this](bool over) -> std::optional<std::int32_t> {
        std::unique_ptr<CRunCountDlg> dialog;
        if (over) dialog = std::make_unique<COverOptionDlg>(this);
        else dialog = std::make_unique<CStepOptionDlg>(this);
        if (dialog->exec() != QDialog::Accepted) return std::nullopt;
        return dialog->Count();
    };
    hooks.chooseScope = [this] {
        CScopeDlg dialog(this);
        dialog.exec();
    };
    hooks.programRunning = [] { return scriptOutput().programRunning(); };
    hooks.stopProgram = [] { scriptOutput().requestProgramStop(); };
    debug_ = std::make_unique<DebugCommands>(coreFunctions(), std::move(hooks));
    debug_->addTo(router_);
    router_.add(kCmdExit, {[this] { close(); }, {}, {}});
    for (int index = 0; index < kMostRecentDownloads; ++index) {
        router_.add(kFirstRecentDownload + static_cast<std::uint32_t>(index),
                    {[this, index] {
                         auto& recent = vqbApp().RecentDownloads();
                         const RecentDownloadEntry* entry = recent.GetAt(index);
                         if (!entry || !loadFile_) return;
                         if (loadFile_(entry->file, entry->mode) != 0) return;
                         // A file that no longer downloads leaves the list
                         // when the person asked for that.
                         const settings::PrivateProfile profile(vqbApp().ProfilePath());
                         if (profile.getInt("Recent File", "RemoveMenuFailed", 0) == 1) recent.RemoveAt(index);
                         showError_();
                     },
                     [index] {
                         return commandRunState() != kTargetRunning &&
                                vqbApp().RecentDownloads().GetAt(index) != nullptr;
                     },
                     {}});
    }
    // Shown or hidden as the person chose, also while the frame itself is
    // not on the screen.
    router_.add(kCmdToolBar, {[this] { toolBar_->setVisible(toolBar_->isHidden()); }, {},
                              [this] { return !toolBar_->isHidden(); }});
    router_.add(kCmdStatusBar, {[this] { statusBar()->setVisible(statusBar()->isHidden()); }, {},
                                [this] { return !statusBar()->isHidden(); }});

    router_.add(kCmdFlatStyle, {[this] {
                                    ToolBarStyle style = toolBarStyle_;
                                    style.flat = !style.flat;
                                    applyToolBarStyle(style);
                                },
                                {},
                                [this] { return toolBarStyle_.flat; }});
    router_.add(kCmdButtonLabel, {[this] {
                                      ToolBarStyle style = toolBarStyle_;
                                      style.labels = !style.labels;
                                      // Labels off ends the list style too.
                                      if (!style.labels) style.labelsRight = false;
                                      applyToolBarStyle(style);
                                  },
                                  {},
                                  [this] { return toolBarStyle_.labels; }});
    router_.add(kCmdListStyle, {[this] {
                                    ToolBarStyle style = toolBarStyle_;
                                    style.labelsRight = !style.labelsRight;
                                    applyToolBarStyle(style);
                                },
                                [this] { return toolBarStyle_.labels; },
                                [this] { return toolBarStyle_.labels && toolBarStyle_.labelsRight; }});
    router_.add(kCmdCustomize, {[this] { OnViewToolBarCustomize(); }, {}, {}});
    if (!vqbApp().InstalledPromptPort()) setPromptPort(std::make_shared<QtPromptPort>(this));
    DownloadPorts downloadPorts;
    downloadPorts.prompt = &vqbApp().Prompt();
    downloadPorts.loadFile = [this](const std::string& path, int kind) { return loadFile_ ? loadFile_(path, kind) : 0; };
    downloadPorts.showError = [this] { showError_(); };
    downloadPorts.running = [] { return commandRunState() == kTargetRunning; };
    downloadPorts.available = [this] { return static_cast<bool>(loadFile_); };
    downloads_ = std::make_unique<DownloadCommands>(coreFunctions(), std::move(downloadPorts));
    downloads_->addTo(router_);
    // Reload downloads the most recent entry again.
    router_.add(kCmdReload, {[this] { router_.run(kFirstRecentDownload); },
                             [] { return commandRunState() != kTargetRunning; },
                             {}});
    SaveFileCommandPorts savePorts;
    savePorts.openUpload = [this] {
        CUploadDlg dialog(this);
        dialog.exec();
    };
    savePorts.openSaveDisasm = [this](bool withModeFlags) {
        std::unique_ptr<CSaveDisasmDlg> dialog;
        if (withModeFlags) dialog = std::make_unique<CSaveDisasmFlagDlg>(this);
        else dialog = std::make_unique<CSaveDisasmDlg>(this);
        dialog->exec();
    };
    savePorts.running = [] { return commandRunState() == kTargetRunning; };
    saveFiles_ = std::make_unique<SaveFileCommands>(coreFunctions(), std::move(savePorts));
    saveFiles_->addTo(router_);
    windowCommands_ = std::make_unique<WindowCommands>(windowCommandPorts());
    windowCommands_->addTo(router_);
    application_ = std::make_unique<ApplicationCommands>(applicationPorts());
    application_->addTo(router_);
    addWindowArrangeCommands(router_, mdi_);
    buildMenus();
    loadToolBar();
    buildStatusBar();

    events_ = FrameEvents(eventPort());
    poller_ = RunPoller(pollerPort());
    runTimer_.setInterval(10);
    connect(&runTimer_, &QTimer::timeout, this, [this] { poller_.tick(); });
    watchCommandChanges();
    // A step, over or return that lasts runs the target under it (an over
    // of a call that never returns runs it until the person's STOP): the
    // run-state pane says so, as the poll says it for a Go, and says what
    // the target does once the work is over.
    followWork_ = std::make_unique<CommandsFollowWork>(
        this,
        [this] {
            updateOwnCommands();
            if (!win::runOwnsTarget()) return;
            runShownByWork_ = true;
            SetStatusRunState(1);
        },
        [this] {
            updateCommands();
            if (!runShownByWork_) return;
            runShownByWork_ = false;
            SetStatusRunState(checkRun(false) == kTargetRunning ? 1 : 0);
        });

    registration_ = win::windowRegistry().registerWindow([this](const win::WindowMessage& message) {
        if (message.id == kDropFilesMessage) {
            // Only ever sent in-process by a data window, with its record.
            const auto* dropped = reinterpret_cast<const DroppedFiles*>(message.wParam);
            if (dropped && !dropped->paths.empty()) dropFile(dropped->paths.front());
            return win::LResult{1};
        }
        if (message.id == win::kCloseMessage) {
            // Posted by the quit command and a fatal error: the closing
            // sequence runs as for the window's own close.
            close();
            return win::LResult{0};
        }
        if (message.id != win::kTargetEventMessage) return win::LResult{0};
        return static_cast<win::LResult>(onTargetEvent(static_cast<long>(message.lParam)));
    });
    // A data window asks which kind opens a file dropped on it.
    CVqbCoreWnd::windowIdForFile = [this](const QString& file) {
        int id = 0;
        return associations_.LookupDropWindow(file.toStdString().c_str(), &id) == 1 ? id : -1;
    };
    vqbApp().SetMainWindow(registration_.handle());
    // The core's dialogs belong to the main window, and its target events
    // come here.
    const auto& core = coreFunctions();
    using SetToplevel = WindowHandle (*)(WindowHandle);
    if (auto setToplevel = reinterpret_cast<SetToplevel>(findCoreEntryPoint("qdbSetToplevel")))
        setToplevel(registration_.handle());
    if (core.EVT_SetHWND) core.EVT_SetHWND(registration_.handle());
    vqbApp().Shortcuts().setTableListener([this](const AccelTable* table) { useAccelTable(table); });
    setAcceptDrops(true);
    if (vqbApp().IsInitial() == 1) RestoreFrameState();
    ReadAddIns();
    BuildCustomWindowMenu();
}

CMainFrame::~CMainFrame() {
    // A held close whose carry-out never came (its work never returned)
    // ends with the window.
    setDesktopClose(DesktopClose::None);
    // The windows go before the members: the add-in table unloads the
    // libraries some of them came from.
    destroyChildWindows(mdi_);
    runTimer_.stop();
    vqbApp().Shortcuts().setTableListener({});
    CVqbCoreWnd::windowIdForFile = nullptr;
    const auto& core = coreFunctions();
    if (core.EVT_SetHWND) core.EVT_SetHWND(nullptr);
    if (vqbApp().GetMainWindow() == registration_.handle()) vqbApp().SetMainWindow(nullptr);
    if (vqbApp().GetMDIClient() == mdi_) vqbApp().SetMDIClient(nullptr);
    if (prompt_ && vqbApp().InstalledPromptPort() == prompt_.get()) vqbApp().SetPromptPort(nullptr);
}

void CMainFrame::setPromptPort(std::shared_ptr<PromptPort> prompt) {
    prompt_ = std::move(prompt);
    vqbApp().SetPromptPort(prompt_);
}

PromptPort& CMainFrame::promptPort() { return vqbApp().Prompt(); }

QAction* CMainFrame::action(std::uint32_t id) const {
    const auto found = actions_.find(id);
    return found == actions_.end() ? nullptr : found->second;
}

void CMainFrame::buildStatusBar() {
    auto* status = statusBar();
    refusal_ = std::make_unique<RefusalNotice>(*status, [this] { return now(); }, kRefusalShownFor);
    for (int pane = 0; pane < kPaneCount; ++pane) {
        auto* label = new QLabel(status);
        label->setObjectName(QStringLiteral("pane%1").arg(pane));
        labels_.at(static_cast<std::size_t>(pane)) = label;
        if (pane == kMessagePane) {
            label->setText(QStringLiteral("Ready"));
            status->addWidget(label, 1);
        } else {
            // Each pane framed on its own, so that neighbouring texts do
            // not read as one.
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            label->setMargin(1);
            label->setToolTip(QString::fromUtf8(kPaneTips.at(static_cast<std::size_t>(pane))));
            status->addPermanentWidget(label);
        }
    }
    const QFontMetrics metrics(status->font());
    labels_[kRunStatePane]->setMinimumWidth(
        std::max(metrics.horizontalAdvance(kRunText), metrics.horizontalAdvance(kStopText)));
    const std::string edit = StatusPanes::initialEditText();
    labels_[kEditPane]->setMinimumWidth(metrics.horizontalAdvance(QString::fromStdString(edit)));
    panes_.SetStatusRunState(0);
    panes_.SetStatusMeasure(nullptr);
    panes_.SetStatusEditPos(nullptr);
    panes_.SetStatusBreak(nullptr);
    SetStatusCommType();
}

void CMainFrame::showPanes() {
    for (int pane = kConnectionPane; pane < kPaneCount; ++pane) {
        const PaneState& state = panes_.pane(pane);
        QLabel* label = labels_.at(static_cast<std::size_t>(pane));
        label->setText(QString::fromStdString(state.text));
        label->setVisible(!state.collapsed);
    }
}

void CMainFrame::SetStatusCommType() {
    const auto& core = coreFunctions();
    const char* text = nullptr;
    if (core.IN1_GetCommType) core.IN1_GetCommType(&text);
    panes_.SetStatusCommType(text);
    showPanes();
}

void CMainFrame::SetStatusMeasure(const char* text) {
    panes_.SetStatusMeasure(text);
    showPanes();
}

void CMainFrame::SetStatusRunState(int running) {
    panes_.SetStatusRunState(running);
    showPanes();
}

void CMainFrame::SetStatusBreak(const char* text) {
    panes_.SetStatusBreak(text);
    showPanes();
}

void CMainFrame::SetStatusEditPos(const char* text) {
    panes_.SetStatusEditPos(text);
    showPanes();
}

void CMainFrame::SetTitleFile(const QString& text) {
    QString title = QString::fromStdString(vqbApp().ApplicationName());
    if (!text.isEmpty()) title += QStringLiteral(" [") + text + QStringLiteral("]");
    setWindowTitle(title);
}

// Whether a command is usable is a question: a window whose rule fails to
// read something (the scope where the PC has none) leaves the error that the
// work before ended with, which its caller, a client's DispErrMsg, reads
// after this pass.
void CMainFrame::updateOwnCommands() {
    const ErrorKept kept;
    const bool workHolds = CommandsFollowWork::workHolds();
    for (const auto& [id, action] : actions_) {
        const bool enabled = router_.enabled(id);
        greyedByWork_.note(id, enabled, workHolds);
        heldDown_.setEnabled(*action, enabled);
        if (action->isCheckable()) action->setChecked(router_.checked(id));
    }
    // The recent downloads have their items only once the File menu has
    // opened: what they are at rest is known before, for a first opening
    // under work.
    for (int index = 0; index < kMostRecentDownloads; ++index) {
        const std::uint32_t id = kFirstRecentDownload + static_cast<std::uint32_t>(index);
        if (!actions_.contains(id)) greyedByWork_.note(id, router_.enabled(id), workHolds);
    }
}

void CMainFrame::updateCommands() {
    const ErrorKept kept;
    updateOwnCommands();
    emit commandsUpdating();
}

void CMainFrame::runCommand(std::uint32_t id) {
    // Given while a client's brief call holds the target, so delivered by
    // that call's pump: it waits for the call's end, as the look it was
    // given by promised, whatever it does. Run here it would cut into the
    // call's exchange, and a box it opened would hold the call, and the
    // client, until the person answered. A Stop goes by the target's own
    // state (a Stop of a running target is given to the call, and sent as
    // it ends); an Exit's close waits for the pump's return by itself.
    if (id != kCmdStop && id != kCmdExit && briefWorkHolds() && router_.enabled(id) &&
        afterBrief_.wait([this, id] { runCommand(id); }))
        return;
    // Weighed as under work while other work holds the target, though the
    // look may show the target's own state: what needs the target is
    // answered, what does not goes ahead.
    weighingPersonsCommand = id != kCmdStop;
    const bool usable = router_.enabled(id);
    weighingPersonsCommand = false;
    if (!usable || !router_.run(id)) refuseCommand(id);
}

void CMainFrame::setBriefCallBound(std::chrono::milliseconds bound) { afterBrief_.setBound(bound); }

void CMainFrame::refuseAfterBriefCall() {
    ERR_Beep();
    refusal_->show(QString::fromStdString(briefCallHeldTargetText(afterBrief_.bound())));
}

std::optional<std::uint32_t> CMainFrame::commandOf(const QAction& action) const {
    for (const auto& [id, known] : actions_)
        if (known == &action) return id;
    return std::nullopt;
}

void CMainFrame::refuseCommand(std::optional<std::uint32_t> id) {
    ERR_Beep();
    // Shown as it stands now, so the next try is not a guess.
    updateOwnCommands();
    std::string text;
    const bool running = commandRunState() == kTargetRunning;
    // A Stop with nothing to stop: drawn usable as work ended, given once
    // it was over, or its key pressed.
    if (id == kCmdStop && !running) text = targetNotRunningText();
    else if (running) text = refusedWhileRunningText();
    // A window's command kept from the target by a client's brief call:
    // the target stands still, and the answer says what kept it.
    else if (briefWorkHolds()) text = briefCallHoldsTargetText();
    if (!text.empty()) refusal_->show(QString::fromStdString(text));
}

bool CMainFrame::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip && refusal_ &&
        refusal_->takeStatusTip(static_cast<QStatusTipEvent*>(event)->tip()))
        return true;
    return QMainWindow::event(event);
}

long CMainFrame::onTargetEvent(long code) {
    const long result = events_.onTargetEvent(code);
    // The event's command update ran before the views recorded the run
    // state it brings (a step's end); the states are asked again once the
    // program is idle, so the tool bar does not wait for the next event.
    QMetaObject::invokeMethod(this, [this] { updateCommands(); }, Qt::QueuedConnection);
    return result;
}

}  // namespace qel::host
