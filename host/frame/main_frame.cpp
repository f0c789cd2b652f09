/*
 * Builds the main window and ties the program's menus, tool bar, shortcut keys, status bar and MDI
 * area to one command router. A command reaches router_ from a menu item, a tool-bar button, a
 * shortcut or saved window ids, and the update pass asks the same router whether each action is
 * enabled and checked. Target events arrive as messages at a registered window handle and go
 * through events_, while a timer drives poller_, which follows the run state. Both, like the
 * command groups, reach the frame through ports, structs of callbacks filled in here. Core
 * functions are optional, so their pointers are tested before a call. The constructor's order
 * matters: menus create the actions and the tool bar that later steps fill, and the handle is
 * passed on only once registered.
 */
#include "host/frame/main_frame.h"

#include "host/frame/addins/add_in_menu.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/commands/qt_prompt_port.h"
#include "host/frame/core_functions.h"
#include "host/frame/customize/customize_dialog.h"
#include "host/frame/definition_file.h"
#include "host/frame/dialogs/version_dlg.h"
#include "host/frame/lists/command_list_dialog.h"
#include "host/frame/lists/custom_commands.h"
#include "host/srcwin/scri_functions.h"
#include "host/frame/err_functions.h"
#include "platform/ui/ui_services.h"
#include "host/frame/mainframe/window_menu.h"
#include "host/frame/menu_text_helpers.h"
#include "host/frame/resume/resume_windows.h"
#include "host/frame/rundialogs/go_option_dlg.h"
#include "host/frame/rundialogs/run_count_dlg.h"
#include "host/frame/rundialogs/scope_dlg.h"
#include "host/frame/rundialogs/startup_dlg.h"
#include "host/frame/savefiles/upload_dlg.h"
#include "host/frame/templates/recent_downloads.h"
#include "host/frame/templates/window_kinds.h"
#include "host/frame/toolbar/toolbar_context_menu.h"
#include "host/frame/toolbar/toolbar_customize_dialog.h"
#include "host/frame/views/dropped_files.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "host/frame/run_state.h"
#include "host/frame/shortcuts/virtual_keys.h"
#include "platform/settings/private_profile.h"
#include "host/frame/vqb_core_app.h"
#include "platform/module/module.h"
#include "platform/window/message_ids.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>
#include <QMimeData>
#include <QPointer>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <chrono>
#include <climits>
#include <string>

namespace qel::host {

namespace {

// "Can't Create %s window."
constexpr int kCannotCreateWindow = 201;

// The first parameter the core's target-event message carries.
constexpr win::WParam kTargetEventParameter = 0x400;

// The count is cut to 32 bits and wraps after 2^32 ms, about 49.7 days. The clock's epoch is
// unspecified, so only differences mean anything. Unsigned subtraction keeps them right across one
// wrap: 5 - 4294967290 gives 11.
std::uint32_t steadyMilliseconds() {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// Asks the core for the run state, which VQB_Check_run writes through the pointer. Command
// enablers, drops, the debug hooks and the poller all get their answer here, so they agree on what
// running means.
std::int32_t checkRun(bool force) {
    // Without a core (a start-up that has not bound it yet) nothing runs.
    const auto& core = coreFunctions();
    if (!core.IN1_Check_run || !core.IN1_IsStep || !core.IN1_Check_running) return kTargetStopped;
    // Preset so that the result is defined even if the call leaves the variable untouched.
    std::int32_t state = kTargetStopped;
    VQB_Check_run(&state, force ? 1 : 0);
    return state;
}

// Handed to the status panes as a plain function, so the number is asked for when they need it.
// Without the core's entry point it is 0.
int editCount() {
    const auto& core = coreFunctions();
    return core.SRCINFO_Edit_GetNumOfEdit ? core.SRCINFO_Edit_GetNumOfEdit() : 0;
}

// The length is passed explicitly because a string_view need not end in a null character.
QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Events and poller start with empty ports, because the real ones use widgets that do not exist
// yet; both are replaced further down, before the window handle is given to anyone who could send
// an event.
MainFrame::MainFrame(QWidget* parent)
    : QMainWindow(parent),
      panes_(editCount),
      events_(FrameEventPort{}),
      clock_(steadyMilliseconds),
      poller_(RunPollerPort{}),
      associations_([] {
          // The association file carries the application's name: for an application "abc" it is
          // abc.fef in the program folder.
          const CVqbCoreApp& app = vqbApp();
          return app.ProgramFolder() / (app.ApplicationName() + ".fef");
      }),
      showError_([] { ERR_DispErrMsg(); }) {
    setWindowTitle("Qelvar");
    resize(1024, 768);
    mdi_ = new QMdiArea(this);
    setCentralWidget(mdi_);

    DebugCommandHooks hooks;
    hooks.commandUpdate = [this] { updateCommands(); };
    // Qt keeps override cursors on a stack, so each call with true needs one with false, or the
    // wait cursor stays.
    hooks.waitCursor = [](bool on) {
        if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
    };
    // Goes through the member at the time of the call, so a showError_ replaced later is the one
    // used.
    hooks.showError = [this] { showError_(); };
    hooks.sourceStepping = [] { return vqbApp().SourceStepping() != 0; };
    hooks.checkRun = checkRun;
    // A cancelled dialog gives nullopt, which keeps "no address" apart from address 0.
    hooks.askGoAddress = [this]() -> std::optional<std::uint32_t> {
        CGoOptionDlg dialog(this);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.Address();
    };
    // Step and step-over share the base class CRunCountDlg, so only the construction differs;
    // cancelling gives nullopt as above.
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
    // The hooks are moved from here and must not be used afterwards. Each command group is a
    // member of the frame, because the router's entries rely on it after this constructor returns.
    debug_ = std::make_unique<DebugCommands>(coreFunctions(), std::move(hooks));
    debug_->addTo(router_);
    router_.add(kCmdExit, {[this] { close(); }, {}, {}});
    for (int index = 0; index < kMostRecentDownloads; ++index) {
        // One command per slot of the recent list, registered once whether or not the slot is
        // filled. The index is captured, not the entry, so the command follows the list as it
        // changes.
        router_.add(kFirstRecentDownload + static_cast<std::uint32_t>(index),
                    {[this, index] {
                         auto& recent = vqbApp().RecentDownloads();
                         const RecentDownloadEntry* entry = recent.GetAt(index);
                         // An empty slot gives a null entry; this test also covers a run that
                         // comes before a loader has been set.
                         if (!entry || !loadFile_) return;
                         // A result of 0 is the failure here; other values end the command without
                         // a message.
                         if (loadFile_(entry->file, entry->mode) != 0) return;
                         // A file that no longer downloads leaves the list
                         // when the person asked for that.
                         const settings::PrivateProfile profile(vqbApp().ProfilePath());
                         if (profile.getInt("Recent File", "RemoveMenuFailed", 0) == 1) recent.RemoveAt(index);
                         showError_();
                     },
                     [index] {
                         // The target's state is tested first, and the slot must be filled: with
                         // three entries, the commands for index 3 and above stay off.
                         return checkRun(false) != kTargetRunning &&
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

    // The style commands change a copy and hand it to applyToolBarStyle, which alone stores it and
    // brings the bar's buttons into line.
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
    // List style puts the labels beside the icons, so it is neither enabled nor shown as checked
    // while labels are off.
    router_.add(kCmdListStyle, {[this] {
                                    ToolBarStyle style = toolBarStyle_;
                                    style.labelsRight = !style.labelsRight;
                                    applyToolBarStyle(style);
                                },
                                [this] { return toolBarStyle_.labels; },
                                [this] { return toolBarStyle_.labels && toolBarStyle_.labelsRight; }});
    router_.add(kCmdCustomize, {[this] { OnViewToolBarCustomize(); }, {}, {}});
    prompt_ = std::make_unique<QtPromptPort>(this);
    DownloadPorts downloadPorts;
    // Through the frame, so that a port or loader given later is the one used.
    struct ForwardingPrompt final : PromptPort {
        explicit ForwardingPrompt(MainFrame& frame) : frame(frame) {}
        std::optional<std::string> openFile(const FileDialogRequest& request) override {
            // Without a prompt port the answer is nullopt, so the caller must be ready for no
            // choice.
            return frame.prompt_ ? frame.prompt_->openFile(request) : std::nullopt;
        }
        std::optional<FontChoice> chooseFont(const FontDescription& start) override {
            return frame.prompt_ ? frame.prompt_->chooseFont(start) : std::nullopt;
        }
        MainFrame& frame;
    };
    // Held by the frame because downloadPorts gets only a bare pointer to it; the download
    // commands and the customize sheet both use this one object.
    forwardingPrompt_ = std::make_unique<ForwardingPrompt>(*this);
    downloadPorts.prompt = forwardingPrompt_.get();
    // With no loader set the result is 0, the value the recent-file commands count as a failure.
    downloadPorts.loadFile = [this](const std::string& path, int kind) { return loadFile_ ? loadFile_(path, kind) : 0; };
    downloadPorts.showError = [this] { showError_(); };
    downloadPorts.running = [] { return checkRun(false) == kTargetRunning; };
    downloadPorts.available = [this] { return static_cast<bool>(loadFile_); };
    downloads_ = std::make_unique<DownloadCommands>(coreFunctions(), std::move(downloadPorts));
    downloads_->addTo(router_);
    // Reload downloads the most recent entry again.
    router_.add(kCmdReload, {[this] { router_.run(kFirstRecentDownload); },
                             [] { return checkRun(false) != kTargetRunning; },
                             {}});
    SaveFileCommandPorts savePorts;
    savePorts.openUpload = [this] {
        CUploadDlg dialog(this);
        dialog.exec();
    };
    // The flag chooses the dialog class; both are shown through the common base.
    savePorts.openSaveDisasm = [this](bool withModeFlags) {
        std::unique_ptr<CSaveDisasmDlg> dialog;
        if (withModeFlags) dialog = std::make_unique<CSaveDisasmFlagDlg>(this);
        else dialog = std::make_unique<CSaveDisasmDlg>(this);
        dialog->exec();
    };
    savePorts.running = [] { return checkRun(false) == kTargetRunning; };
    saveFiles_ = std::make_unique<SaveFileCommands>(coreFunctions(), std::move(savePorts));
    saveFiles_->addTo(router_);
    windowCommands_ = std::make_unique<WindowCommands>(windowCommandPorts());
    windowCommands_->addTo(router_);
    application_ = std::make_unique<ApplicationCommands>(applicationPorts());
    application_->addTo(router_);
    addWindowArrangeCommands(router_, mdi_);
    // buildMenus comes first because it creates toolBar_ and fills actions_. loadToolBar looks its
    // commands up in that map, and an id without an action would be dropped from the bar.
    buildMenus();
    loadToolBar();
    buildStatusBar();

    // The widgets exist now, so the empty ports can be replaced by ones that use them.
    events_ = FrameEvents(eventPort());
    poller_ = RunPoller(pollerPort());
    // The timer is only prepared here; the event port's startRunTimer starts it. Ten milliseconds
    // is how often the poller is given a chance to act, while its own sampling interval comes from
    // a port.
    runTimer_.setInterval(10);
    connect(&runTimer_, &QTimer::timeout, this, [this] { poller_.tick(); });

    // The handler serves three messages: dropped files, close and target events. Others are
    // answered with 0.
    registration_ = win::windowRegistry().registerWindow([this](const win::WindowMessage& message) {
        if (message.id == kDropFilesMessage) {
            // Only ever sent in-process by a data window, with its record.
            const auto* dropped = reinterpret_cast<const DroppedFiles*>(message.wParam);
            // Only the first path of the record is used, as with a drop on the frame itself. The
            // record belongs to the sender and is merely read during the call.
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
        // The event code travels in lParam; wParam is not looked at.
        return static_cast<win::LResult>(onTargetEvent(static_cast<long>(message.lParam)));
    });
    // A data window asks which kind opens a file dropped on it.
    CVqbCoreWnd::windowIdForFile = [this](const QString& file) {
        // The id counts only when the lookup returns 1; any other result becomes -1. This hook is
        // static and holds the frame's pointer, so the destructor clears it.
        int id = 0;
        return associations_.LookupDropWindow(file.toStdString().c_str(), &id) == 1 ? id : -1;
    };
    vqbApp().SetMainWindow(registration_.handle());
    // The core's dialogs belong to the main window, and its target events
    // come here.
    const auto& core = coreFunctions();
    using SetToplevel = WindowHandle (*)(WindowHandle);
    // Looked up by name and skipped when the core does not export it.
    if (auto setToplevel = reinterpret_cast<SetToplevel>(findCoreEntryPoint("qdbSetToplevel")))
        setToplevel(registration_.handle());
    if (core.EVT_SetHWND) core.EVT_SetHWND(registration_.handle());
    // The listener captures this frame, so the destructor has to replace it with an empty one.
    vqbApp().Shortcuts().setTableListener([this](const AccelTable* table) { useAccelTable(table); });
    setAcceptDrops(true);
    // Restoring changes the tool bar and status bar, so both must be built by now. Add-ins follow,
    // since they register commands and give prompts to actions that already exist.
    if (vqbApp().IsInitial() == 1) RestoreFrameState();
    ReadAddIns();
    BuildCustomWindowMenu();
}

// The callbacks ask vqbApp() on each call instead of keeping a module handle or path, so a library
// loaded or a profile set later is seen.
ApplicationPorts MainFrame::applicationPorts() {
    ApplicationPorts ports;
    ports.macroEngine = [] { return vqbApp().GetYBEngineDllInstance(); };
    ports.targetGui = [] { return vqbApp().GetVqbGuiDllInstance(); };
    ports.profile = [] { return vqbApp().ProfilePath(); };
    ports.stopped = [] { return checkRun(false) != kTargetRunning; };
    ports.runCommand = [this](std::uint32_t id) { return router_.run(id); };
    ports.openScript = [](const std::string& file) { SCRI_ScriptOpen(file.c_str(), 0); };
    ports.customWindowList = [this] {
        // The dialog is also told whether a macro engine is loaded.
        lists::CommandListDialog dialog(lists::kCustomWindows, vqbApp().ProfilePath(),
                                        vqbApp().GetYBEngineDllInstance() != nullptr, this);
        dialog.exec();
    };
    ports.customize = [this] {
        customize::CustomizeDialog sheet(this, &addIns_);
        sheet.setPromptPort(forwardingPrompt_.get());
        sheet.exec();
    };
    ports.startUp = [this] {
        CStartupDlg dialog(this);
        dialog.exec();
    };
    ports.about = [this] {
        // Collects the add-ins' module handles in entry order for the version dialog; the handles
        // are copied, and the modules stay with addIns_.
        std::vector<void*> modules;
        for (const auto& entry : addIns_.entries()) modules.push_back(entry->module);
        CVersionDlg dialog(vqbApp().GetDefFilename(), std::move(modules), this);
        dialog.exec();
    };
    ports.make = [] { lists::runMake(vqbApp().ProfilePath()); };
    ports.activeHelpTopic = [this] {
        // The topic comes from the active child. With no child, or one that is not a CVqbCoreWnd,
        // the main window's own topic is used.
        if (auto* child = qobject_cast<CVqbCoreWnd*>(mdi_->activeSubWindow())) return child->GetHelpTopicID();
        return kMainWindowHelpTopic;
    };
    ports.customWindowsChanged = [this](const std::vector<lists::ListEntry>& shown) { showCustomWindows(shown); };
    return ports;
}

void MainFrame::BuildCustomWindowMenu() { application_->BuildCustomWindowMenu(); }

// Rebuilds the custom-window items from the given list. It can be called repeatedly: the popup is
// inserted only when absent, and the old items are removed before new ones are added.
void MainFrame::showCustomWindows(const std::vector<lists::ListEntry>& shown) {
    // Both menus are set by buildMenus; before that there is nothing to fill.
    if (!optionalWindowsMenu_ || !customWindowsMenu_) return;
    if (!vqbApp().GetYBEngineDllInstance()) {
        // This only detaches the popup. The QMenu lives on, so a later call with a macro engine
        // can insert it again.
        optionalWindowsMenu_->removeAction(customWindowsMenu_->menuAction());
        return;
    }
    if (!optionalWindowsMenu_->actions().contains(customWindowsMenu_->menuAction())) {
        const QList<QAction*> items = optionalWindowsMenu_->actions();
        // The popup goes before the first item; with an empty menu the null position makes Qt
        // append it.
        optionalWindowsMenu_->insertMenu(items.isEmpty() ? nullptr : items.front(), customWindowsMenu_);
    }
    // "&Option" and its separator stay; the custom windows follow them.
    const QList<QAction*> items = customWindowsMenu_->actions();
    // actions() returned a copy of the list, so removing and deleting the items does not disturb
    // this loop.
    for (qsizetype i = 2; i < items.size(); ++i) {
        customWindowsMenu_->removeAction(items[i]);
        delete items[i];
    }
    // Ids follow the list order without gaps: the third entry gets kCmdFirstCustomWindow + 2. The
    // order of the list therefore decides which window a command opens.
    std::uint32_t id = kCmdFirstCustomWindow;
    for (const auto& entry : shown) {
        auto* action = customWindowsMenu_->addAction(QString::fromStdString(entry.title()));
        action->setObjectName(QString::number(id));
        // The id is captured by value; a reference would see the increments that follow.
        connect(action, &QAction::triggered, this, [this, id] { router_.run(id); });
        ++id;
    }
}

// Gives the window commands their view of the MDI area: which views are open, how to create a
// window, and how to report trouble.
WindowCommandPorts MainFrame::windowCommandPorts() {
    WindowCommandPorts ports;
    ports.openViews = [this] {
        std::vector<OpenView> open;
        CVqbDoc* document = vqbApp().GetDocument();
        if (!document) return open;
        for (CVqbDocView* docView : document->Views()) {
            // A cross-cast from the view interface to its widget; views that are not widgets are
            // left out.
            auto* view = dynamic_cast<QWidget*>(docView);
            if (!view) continue;
            OpenView entry;
            entry.viewClass = view->metaObject()->className();
            entry.view = docView;
            // The view may sit several widgets deep, so the parents are climbed until the MDI
            // sub-window is found.
            QWidget* frame = view->parentWidget();
            while (frame && !qobject_cast<QMdiSubWindow*>(frame)) frame = frame->parentWidget();
            // A view outside any sub-window is still listed, but with no frame and no way to
            // activate it.
            if (frame) {
                entry.frameClass = frame->metaObject()->className();
                entry.frame = frame;
                entry.activate = [this, frame] { mdi_->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(frame)); };
            }
            open.push_back(std::move(entry));
        }
        return open;
    };
    ports.create = [this](const WindowKind& kind) {
        const auto found = factories_.find(kind.id);
        // A missing factory, an empty one and one that returns null all report false, so the
        // caller can tell that no window appeared.
        if (found == factories_.end() || !found->second) return false;
        QMdiSubWindow* frame = found->second();
        if (!frame) return false;
        // Every window knows the command that opens its kind.
        if (auto* child = qobject_cast<CVqbCoreWnd*>(frame)) child->SetWinID(static_cast<std::int32_t>(kind.id));
        frame->show();
        mdi_->setActiveSubWindow(frame);
        return true;
    };
    ports.service = [](std::int32_t number) {
        const auto& core = coreFunctions();
        return core.IN1_Get_service_info ? core.IN1_Get_service_info(number) : 0;
    };
    ports.running = [] { return checkRun(false) == kTargetRunning; };
    ports.showError = [](int number, const std::string& name) { ERR_DispErrMsg(number, name.c_str()); };
    ports.beep = [] { ERR_Beep(); };
    return ports;
}

// One factory per window id: setting it again replaces the earlier one, and an empty function
// makes creation fail.
void MainFrame::setWindowFactory(std::uint32_t windowId, WindowFactory factory) {
    factories_[windowId] = std::move(factory);
}

// Fills the bar from the saved layout when it is usable, otherwise from the default. The default
// is kept in defaultToolBar_ even when unused, because the customize dialog needs it.
void MainFrame::loadToolBar() {
    const ModuleHandle gui = vqbApp().GetVqbGuiDllInstance();
    using List = const std::uint32_t* (*)();
    const auto defaults = gui ? reinterpret_cast<List>(module::findEntryPoint(gui, "GetToolBarDefault")) : nullptr;
    if (defaults) defaultToolBar_ = readEndMarkedList(defaults());
    // Without a list from the GUI library the Debug menu's commands serve as the default; entries
    // with id 0 come along and become separators.
    if (defaultToolBar_.empty()) {
        for (const MenuCommand& command : kFrameMenus)
            if (command.menu == FrameMenu::Debug) defaultToolBar_.push_back(command.id);
    }
    // The person's arrangement from the last time, when it still names a
    // command of this program.
    const auto saved = readToolBarLayout(toolBarLayoutFile(vqbApp().ApplicationName()));
    // One id with a known action is enough. Unknown ids in the same layout are skipped by
    // setToolBarButtons, so a partly outdated layout still keeps the rest.
    const bool usable =
        saved && std::any_of(saved->begin(), saved->end(), [this](std::uint32_t id) { return action(id) != nullptr; });
    setToolBarButtons(usable ? *saved : defaultToolBar_);
}

// Reads the arrangement back from the bar itself, the reverse of setToolBarButtons: a separator
// becomes 0 and an action becomes the id it has in actions_. Actions not in that map are left out.
ToolBarButtons MainFrame::toolBarButtons() const {
    ToolBarButtons buttons;
    for (QAction* action : toolBar_->actions()) {
        if (action->isSeparator()) {
            buttons.push_back(0);
            continue;
        }
        for (const auto& [id, known] : actions_) {
            if (known == action) buttons.push_back(id);
        }
    }
    return buttons;
}

// Lists the commands the customize dialog can offer. Candidates are gathered in the order default
// bar, menus, window kinds, and the first mention decides the position: an id in both the default
// bar and a menu appears once, at its default place.
std::vector<ToolBarCommand> MainFrame::toolBarCatalogue() const {
    std::vector<std::uint32_t> ids;
    for (const std::uint32_t id : defaultToolBar_)
        if (id != 0) ids.push_back(id);
    for (const MenuCommand& command : kFrameMenus) ids.push_back(command.id);
    for (const WindowKind& kind : kWindowKinds) ids.push_back(kind.id);
    std::vector<ToolBarCommand> catalogue;
    for (const std::uint32_t id : ids) {
        const QAction* known = action(id);
        const bool listed = std::any_of(catalogue.begin(), catalogue.end(),
                                        [id](const ToolBarCommand& c) { return c.id == id; });
        // Drops separators, ids without an action and ids already taken.
        if (id == 0 || !known || listed) continue;
        // The short name in full; the bar's own labels may be cut.
        std::string label = known->iconText().toStdString();
        for (const MenuCommand& command : kFrameMenus) {
            if (command.id == id && !shortName(command.prompt).empty()) label = std::string(shortName(command.prompt));
        }
        catalogue.push_back({id, std::move(label)});
    }
    return catalogue;
}

void MainFrame::OnViewToolBarCustomize() {
    // One dialog at a time: a second request brings the open one to the front, so two dialogs
    // cannot rearrange the bar against each other.
    if (customize_) {
        customize_->raise();
        customize_->activateWindow();
        return;
    }
    ToolBarCustomizePorts ports;
    // The dialog is this frame's child, so `this` outlives it.
    ports.changed = [this](const ToolBarButtons& buttons) { setToolBarButtons(buttons); };
    ports.help = [](int topic) { ui::uiServices().showHelp(topic); };
    // The customizer starts from the catalogue, the default arrangement and the bar as it stands
    // now; later changes reach the bar through the changed port.
    auto* dialog = new ToolBarCustomizeDialog(ToolBarCustomizer(toolBarCatalogue(), defaultToolBar_, toolBarButtons()),
                                              std::move(ports), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    customize_ = dialog;
    // open() returns at once, so the frame can be closed while the dialog is still up; closeEvent
    // allows for that.
    dialog->open();
}

// Each entry asks the router for its state and runs through it, so this menu and the main menus
// behave alike.
QMenu* MainFrame::toolBarContextMenu() {
    ToolBarMenuPorts ports;
    ports.enabled = [this](std::uint32_t id) { return router_.enabled(id); };
    ports.checked = [this](std::uint32_t id) { return router_.checked(id); };
    ports.run = [this](std::uint32_t id) { router_.run(id); };
    return makeToolBarContextMenu(this, {kCmdFlatStyle, kCmdButtonLabel, kCmdListStyle, kCmdCustomize},
                                  std::move(ports));
}

// Replaces the whole contents of the bar; 0 stands for a separator. For {a, 0, b} it shows a, a
// separator and b, and an id without an action is passed over.
void MainFrame::setToolBarButtons(const ToolBarButtons& buttons) {
    // The bar's separators are its own; the commands' actions belong to the
    // menus and are only taken off the bar.
    std::vector<QPointer<QAction>> separators;
    // The separators must be gathered before clear(), because afterwards the bar no longer lists
    // them.
    for (QAction* action : toolBar_->actions()) {
        if (action->isSeparator() && action->parent() == toolBar_) separators.emplace_back(action);
    }
    toolBar_->clear();
    for (const QPointer<QAction>& separator : separators) {
        // The guarded pointer is empty if the separator has already gone, which prevents deleting
        // it twice.
        if (separator) separator->deleteLater();
    }
    // Labels are cut to one width so that every button has the same size.
    const int labelWidth = QFontMetrics(toolBar_->font()).horizontalAdvance(QStringLiteral("Retern "));
    for (const std::uint32_t id : buttons) {
        if (id == 0) {
            toolBar_->addSeparator();
            continue;
        }
        QAction* action = this->action(id);
        if (!action) continue;
        for (const MenuCommand& command : kFrameMenus) {
            if (command.id != id) continue;
            // The shortened text is set on the action that the menu item shares, so iconText() no
            // longer holds the full short name after this.
            action->setIconText(QFontMetrics(toolBar_->font())
                                    .elidedText(fromView(shortName(command.prompt)), Qt::ElideRight, labelWidth));
        }
        toolBar_->addAction(action);
    }
    // The buttons were made anew, so the flat setting has to be applied to them again.
    applyToolBarStyle(toolBarStyle_);
}

void MainFrame::applyToolBarStyle(const ToolBarStyle& style) {
    toolBarStyle_ = style;
    // Labels beside the icons need labels at all: with labels off and labelsRight on, false is
    // stored and the bar shows icons only.
    toolBarStyle_.labelsRight = style.labels && style.labelsRight;
    toolBar_->setToolButtonStyle(!style.labels             ? Qt::ToolButtonIconOnly
                                 : toolBarStyle_.labelsRight ? Qt::ToolButtonTextBesideIcon
                                                               : Qt::ToolButtonTextUnderIcon);
    for (QAction* action : toolBar_->actions()) {
        // Separators have a widget that is not a QToolButton, so the cast gives null and they are
        // skipped.
        if (auto* button = qobject_cast<QToolButton*>(toolBar_->widgetForAction(action)))
            button->setAutoRaise(style.flat);
    }
}

// Brings back the bar's style and the window's placement from the profile. The style is applied
// first and on its own, so it holds even when no placement was saved or its screen is gone.
void MainFrame::RestoreFrameState() {
    CVqbCoreApp& app = vqbApp();
    if (app.ProfilePath().empty()) return;
    const settings::PrivateProfile profile(app.ProfilePath());
    applyToolBarStyle(readToolBarStyle(app.ProfilePath()));
    const auto placement = parseFramePlacement(profile.getString("Resume", app.ApplicationName() + "Window", ""));
    if (!placement) return;
    // Saved right and bottom edges lie one past the window, while QRect's corner is inside it.
    // Edges 100 and 900 give corners 100 and 899, a width of 800; currentPlacement adds the 1
    // back.
    const QRect normal(QPoint(placement->left(), placement->top()),
                       QPoint(placement->right() - 1, placement->bottom() - 1));
    bool onScreen = false;
    for (const QScreen* screen : QGuiApplication::screens())
        onScreen |= normal.isValid() && screen->availableGeometry().intersects(normal);
    // Saved on a screen that is gone: the default placement.
    if (!onScreen) return;
    setGeometry(normal);
    // Only noted here; the geometry just set stays the size to return to from a maximised window.
    maximizeAtStart_ = placement->showCommand() == kShowMaximized;
    toolBar_->setVisible(placement->toolBarShown());
    statusBar()->setVisible(placement->statusBarShown());
}

FramePlacement MainFrame::currentPlacement() const {
    FramePlacement placement;
    // normalGeometry() is the size without maximising or minimising, and is the one worth saving.
    // Where it is not valid, the present geometry is used.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    const std::int32_t show = isMinimized() ? kShowRestore : isMaximized() ? kShowMaximized : 1;
    // The edges stand in the order left, right, top, bottom, not left, top, right, bottom.
    // RestoreFrameState reads them back by name, so the order here must match FramePlacement's
    // accessors.
    placement.values = {44, 0, show, -1, -1, -1, -1, normal.left(), normal.right() + 1, normal.top(),
                        normal.bottom() + 1, toolBar_->isHidden() ? 0 : 1, statusBar()->isHidden() ? 0 : 1};
    return placement;
}

// Hands the closing steps to runCloseSequence as ports; that function decides their order and
// whether the close goes ahead. Callbacks that capture app or this frame run during that call.
void MainFrame::closeEvent(QCloseEvent* event) {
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
        // Through the core the exit event reaches everyone who listens there; without it the frame
        // handles the event directly, so its own part still runs.
        if (core.EVT_Happen) core.EVT_Happen(static_cast<std::int32_t>(kExitEvent));
        else onTargetEvent(kExitEvent);
    };
    ports.placement = [this] { return currentPlacement(); };
    ports.toolBarStyle = [this] { return toolBarStyle_; };
    ports.stopRunTimer = [this] { runTimer_.stop(); };
    // The aliases belong to the GUI library; when it is not loaded or lacks the entry point, there
    // is nothing to save.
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
    // A frame without a profile (no start-up ran) has nothing to keep.
    if (!app.ProfilePath().empty() && !runCloseSequence(ports)) {
        // The sequence returned false, so the event is refused and the window stays open.
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// Loads the add-ins named by the definition file and gives their commands to the router. It runs
// after the built-in commands are registered and the actions exist.
void MainFrame::ReadAddIns() {
    CVqbCoreApp& app = vqbApp();
    const std::filesystem::path definition = app.GetDefFilename();
    if (definition.empty()) return;
    // Add-in libraries are found where the program's own libraries are.
    addIns_.Read(definition, app.ProfilePath(), [&](const std::string& module) {
        // An empty module name and a library that cannot be located both give an empty path, so
        // the reader has one case to handle.
        if (module.empty()) return std::filesystem::path();
        const LibraryLocation found = locateLibrary("Module", module, definition, app.ProgramFolder());
        return found.error.empty() ? found.path : std::filesystem::path();
    });
    // The first entry with an id serves it, also when the id is one of the
    // host's own commands.
    for (const auto& entry : addIns_.entries()) {
        // find() gives the entry that serves an id. With two entries of ID 5 the later one fails
        // this comparison and is not registered.
        if (addIns_.find(entry->ID) != entry.get()) continue;
        // The router's callbacks keep this bare pointer, so the entries in addIns_ must stay alive
        // as long as those commands can run.
        OptionalWindowEntry* served = entry.get();
        router_.add(static_cast<std::uint32_t>(served->ID),
                    {[served] {
                         // Create returning 0 means no window was made; the error names the
                         // add-in's title.
                         if (served->Create(served->ID) == 0)
                             ERR_DispErrMsg(kCannotCreateWindow, addInErrorName(served->Title).c_str());
                     },
                     [served] { return served->IsEnableToOpen() != 0; },
                     {}});
    }
    if (ModuleHandle events = addIns_.hardwareEventModule()) app.SetHWEventDllInstance(events);
    // The commands the program has no prompt for show the add-in's.
    for (const auto& [id, action] : actions_) {
        // Actions with a prompt of their own keep it; the add-in's text only fills the gap.
        if (!promptOf(id).empty()) continue;
        action->setStatusTip(QString::fromStdString(addInPrompt(static_cast<std::int32_t>(id), {}, addIns_)));
    }
}

// Adds the add-in popup to the optional windows menu, once. It is tried each time a menu is about
// to open, until that menu is found.
void MainFrame::BuildAddInMenu() {
    if (addInMenuBuilt_) return;
    QMenu* optional = AfxFindSubMenu(menuBar(), kOptionalWindowsMenuText);
    // Looked for again when the next menu opens.
    if (!optional) return;
    // Set before the checks below, so a missing add-in list or separator also ends the attempts.
    addInMenuBuilt_ = true;
    const auto items = addInMenuItems(addIns_);
    if (items.empty()) return;
    std::vector<std::string> texts;
    for (QAction* item : optional->actions()) texts.push_back(item->text().toStdString());
    // The position is an index into texts, which has the same order as the menu's actions; nothing
    // may be inserted between this and insertMenu.
    const auto position = addInPopupPosition(texts);
    // Without a separator to stand before, the popup is left out; the
    // commands still come through tool-bar buttons and shortcut keys.
    if (!position) return;
    auto* popup = new QMenu(QString::fromUtf8(kAddInWindowsMenuText), this);
    for (const AddInMenuItem& item : items) {
        auto* action = popup->addAction(QString::fromStdString(item.title));
        action->setStatusTip(QString::fromStdString(
            addInPrompt(static_cast<std::int32_t>(item.id), promptOf(item.id), addIns_)));
        const std::uint32_t id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { router_.run(id); });
        addInItems_.emplace_back(id, action);
    }
    // Each item is enabled as its library says when the popup opens.
    connect(popup, &QMenu::aboutToShow, this, [this] {
        // These items are not in actions_, so updateCommands does not reach them and the popup has
        // to refresh them itself.
        for (const auto& [id, action] : addInItems_) action->setEnabled(router_.enabled(id));
    });
    optional->insertMenu(optional->actions().at(static_cast<qsizetype>(*position)), popup);
}

// Undoes what the constructor handed out: the timer, the shortcut listener, the static drop hook
// and the handle given to the core. Left in place, each could call into a frame that is gone.
MainFrame::~MainFrame() {
    runTimer_.stop();
    vqbApp().Shortcuts().setTableListener({});
    CVqbCoreWnd::windowIdForFile = nullptr;
    const auto& core = coreFunctions();
    if (core.EVT_SetHWND) core.EVT_SetHWND(nullptr);
    // Cleared only if it is still this frame's handle, so a main window registered by another
    // frame is kept.
    if (vqbApp().GetMainWindow() == registration_.handle()) vqbApp().SetMainWindow(nullptr);
}

// Null for an unknown id; the tool-bar code uses this to filter its lists.
QAction* MainFrame::action(std::uint32_t id) const {
    const auto found = actions_.find(id);
    return found == actions_.end() ? nullptr : found->second;
}

// Creates the menus, the tool bar and one action per command id, recorded in actions_. Each action
// only triggers its id in the router, so the command's work is kept apart from its menu item.
void MainFrame::buildMenus() {
    std::map<FrameMenu, QMenu*> menus;
    for (const auto& [menu, title] : kFrameMenuTitles) {
        QMenu* parentMenu = nullptr;
        // A submenu's parent must come earlier in kFrameMenuTitles; otherwise at() throws, as the
        // parent is not yet in the map.
        for (const auto& [sub, parent] : kFrameSubMenus)
            if (sub == menu) parentMenu = menus.at(parent);
        QMenu* popup = parentMenu ? parentMenu->addMenu(fromView(title)) : menuBar()->addMenu(fromView(title));
        menus[menu] = popup;
        if (menu == FrameMenu::File) {
            fileMenu_ = popup;
            // Qt calls slots in the order they were connected, so the recent files are in place
            // before the general update pass connected further down.
            connect(popup, &QMenu::aboutToShow, this, [this] { UpdateRecentMenu(); });
        }
        if (menu == FrameMenu::Window) {
            connect(popup, &QMenu::aboutToShow, this,
                    [this, popup] { refreshOpenWindowList(popup, mdi_, openWindowItems_); });
        }
        // Commands are asked again each time a menu opens.
        connect(popup, &QMenu::aboutToShow, this, [this] {
            // The add-in popup is looked after first, so that the menu is complete when the
            // commands are refreshed.
            BuildAddInMenu();
            updateCommands();
        });
    }
    // The built-in window kinds, each opened by its own command.
    auto* basic = new QMenu(QStringLiteral("&BasicWindows"), this);
    menuBar()->insertMenu(menus.at(FrameMenu::OptionalWindows)->menuAction(), basic);
    connect(basic, &QMenu::aboutToShow, this, [this] { updateCommands(); });
    for (const WindowKind& kind : kWindowKinds) {
        // This kind gets no item in the basic menu and no action from this loop.
        if (kind.id == kCmdSoftwareBreakWindow) continue;
        auto* action = basic->addAction(fromView(kind.menuText));
        const std::uint32_t id = kind.id;
        connect(action, &QAction::triggered, this, [this, id] { router_.run(id); });
        actions_[id] = action;
    }
    toolBar_ = addToolBar(QStringLiteral("Main"));
    toolBar_->setObjectName(QStringLiteral("MainToolBar"));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    optionalWindowsMenu_ = menus.at(FrameMenu::OptionalWindows);
    customWindowsMenu_ = menus.at(FrameMenu::CustomWindows);
    toolBar_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(toolBar_, &QToolBar::customContextMenuRequested, this,
            [this](const QPoint& at) { toolBarContextMenu()->popup(toolBar_->mapToGlobal(at)); });
    for (const MenuCommand& command : kFrameMenus) {
        const auto found = menus.find(command.menu);
        // A command of the tool bar alone still has its action.
        QMenu* popup = found != menus.end() ? found->second : nullptr;
        if (!popup) {
            auto* action = new QAction(fromView(command.text), this);
            action->setStatusTip(fromView(longPrompt(command.prompt)));
            action->setIconText(fromView(shortName(command.prompt)));
            const std::uint32_t id = command.id;
            connect(action, &QAction::triggered, this, [this, id] { router_.run(id); });
            actions_[id] = action;
            continue;
        }
        // In a menu, id 0 marks a separator; it gets no action in the map.
        if (command.id == 0) {
            popup->addSeparator();
            continue;
        }
        auto* action = popup->addAction(fromView(command.text));
        action->setStatusTip(fromView(longPrompt(command.prompt)));
        action->setIconText(fromView(shortName(command.prompt)));
        // Only items of the View menu show a check mark, and updateCommands asks for the checked
        // state of checkable actions alone.
        action->setCheckable(command.menu == FrameMenu::View);
        const std::uint32_t id = command.id;
        connect(action, &QAction::triggered, this, [this, id] { router_.run(id); });
        actions_[id] = action;
    }
}

void MainFrame::buildStatusBar() {
    auto* status = statusBar();
    for (int pane = 0; pane < kPaneCount; ++pane) {
        auto* label = new QLabel(status);
        label->setObjectName(QStringLiteral("pane%1").arg(pane));
        labels_.at(static_cast<std::size_t>(pane)) = label;
        if (pane == kMessagePane) {
            label->setText(QStringLiteral("Ready"));
            // The stretch factor lets the message take the free space, while the permanent panes
            // keep to the right-hand side.
            status->addWidget(label, 1);
        } else {
            status->addPermanentWidget(label);
        }
    }
    const QFontMetrics metrics(status->font());
    // Wide enough for the longer of the two texts, so the neighbouring panes do not shift when the
    // target starts or stops.
    labels_[kRunStatePane]->setMinimumWidth(
        std::max(metrics.horizontalAdvance(kRunText), metrics.horizontalAdvance(kStopText)));
    const std::string edit = StatusPanes::initialEditText();
    labels_[kEditPane]->setMinimumWidth(metrics.horizontalAdvance(QString::fromStdString(edit)));
    // These calls set only the panes' state. The last one, SetStatusCommType, ends in showPanes
    // and so puts all of them on the labels at once.
    panes_.SetStatusRunState(0);
    panes_.SetStatusMeasure(nullptr);
    panes_.SetStatusEditPos(nullptr);
    panes_.SetStatusBreak(nullptr);
    SetStatusCommType();
}

// Copies the state in panes_ to the labels from kConnectionPane on; a collapsed pane is hidden and
// gives up its place. The setters below change the state first and then call this.
void MainFrame::showPanes() {
    for (int pane = kConnectionPane; pane < kPaneCount; ++pane) {
        const PaneState& state = panes_.pane(pane);
        QLabel* label = labels_.at(static_cast<std::size_t>(pane));
        label->setText(QString::fromStdString(state.text));
        label->setVisible(!state.collapsed);
    }
}

void MainFrame::SetStatusCommType() {
    const auto& core = coreFunctions();
    // Stays null when the core cannot name a connection, and the pane state has to take that as
    // its input.
    const char* text = nullptr;
    if (core.IN1_GetCommType) core.IN1_GetCommType(&text);
    panes_.SetStatusCommType(text);
    showPanes();
}

void MainFrame::SetStatusMeasure(const char* text) {
    panes_.SetStatusMeasure(text);
    showPanes();
}

void MainFrame::SetStatusRunState(int running) {
    panes_.SetStatusRunState(running);
    showPanes();
}

void MainFrame::SetStatusBreak(const char* text) {
    panes_.SetStatusBreak(text);
    showPanes();
}

void MainFrame::SetStatusEditPos(const char* text) {
    panes_.SetStatusEditPos(text);
    showPanes();
}

void MainFrame::SetTitleFile(const QString& text) {
    QString title = QString::fromStdString(vqbApp().ApplicationName());
    // For an application "App" and the text "a.abs" the title is "App [a.abs]"; an empty text
    // leaves the name alone.
    if (!text.isEmpty()) title += QStringLiteral(" [") + text + QStringLiteral("]");
    setWindowTitle(title);
}

// Brings each action in line with the router's present answer, then lets listeners update their
// own controls. It runs when a menu opens, before a shortcut's command, and when the events or the
// poller ask for it.
void MainFrame::updateCommands() {
    for (const auto& [id, action] : actions_) {
        action->setEnabled(router_.enabled(id));
        if (action->isCheckable()) action->setChecked(router_.checked(id));
    }
    emit commandsUpdating();
}

long MainFrame::onTargetEvent(long code) { return events_.onTargetEvent(code); }

// Replaces all shortcuts by those of the given table; null leaves none. The old ones go first,
// because Qt treats two shortcuts on the same keys as ambiguous and would activate neither.
void MainFrame::useAccelTable(const AccelTable* table) {
    for (QShortcut* shortcut : shortcuts_) delete shortcut;
    shortcuts_.clear();
    // The core's message pump translates the same keys during long target
    // operations; it is always handed the table in force, null when none is.
    const auto& core = coreFunctions();
    // The core's function takes a non-const pointer, hence the cast. The window handle goes with
    // the table, and both are null when no table is in force.
    if (core.EVT_SetAccelData)
        core.EVT_SetAccelData(const_cast<AccelTable*>(table), table ? registration_.handle() : nullptr);
    if (!table) return;
    for (const QelAccel& accel : table->entries) {
        const auto keys = keyCombinationOf(accel);
        // An entry that has no Qt key combination is passed over; the others still work.
        if (!keys) continue;
        auto* shortcut = new QShortcut(QKeySequence(*keys), this);
        shortcut->setContext(Qt::WindowShortcut);
        const std::uint32_t id = accel.cmd;
        connect(shortcut, &QShortcut::activated, this, [this, id] {
            // A key press opens no menu, so the pass that menus run on opening is run here before
            // the command.
            updateCommands();
            router_.run(id);
        });
        shortcuts_.push_back(shortcut);
    }
}

namespace {

// Reads a list that the core offers as a count and an indexed getter. Without both functions it is
// empty, and null members are skipped, so the result may be shorter than the count.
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
        // The loop ends at the first address either way: if that is not a local file the drop is
        // refused, even when a later one is.
        if (url.isLocalFile()) return url.toLocalFile().toStdString();
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

void MainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers the drop only to a window that accepted the drag on entry, so other content is
    // turned away here.
    if (firstDroppedFile(event->mimeData())) event->acceptProposedAction();
}

void MainFrame::dropEvent(QDropEvent* event) {
    const auto path = firstDroppedFile(event->mimeData());
    if (!path) return;
    event->acceptProposedAction();
    dropFile(*path);
}

// Common end of drops on the frame and on data windows. decideDrop chooses from the file's
// extension lists, the associations and the run state; then the file is downloaded or a window is
// opened to receive it.
void MainFrame::dropFile(const std::string& path) {
    // Refused whole rather than cut to a name that is not the file's.
    if (path.empty() || path.size() >= PATH_MAX) return;
    const auto& core = coreFunctions();
    LoadableExtensions loadable;
    loadable.programs = extensionList(core.ENV_Get_LOAD_ENABLE_EXT_Num, core.ENV_Get_LOAD_ENABLE_EXT_Member);
    loadable.memoryImages =
        extensionList(core.ENV_Get_LOADMEM_ENABLE_EXT_Num, core.ENV_Get_LOADMEM_ENABLE_EXT_Member);
    loadable.symbols = extensionList(core.ENV_Get_LOADSYM_ENABLE_EXT_Num, core.ENV_Get_LOADSYM_ENABLE_EXT_Member);
    const DropAction action = decideDrop(path, checkRun(false) == kTargetStopped, loadable, associations_);
    switch (action.kind) {
        case DropAction::Kind::Nothing:
            return;
        case DropAction::Kind::Download:
            // Here any result but 1 shows the error, and with no loader set nothing happens.
            if (loadFile_ && loadFile_(path, action.loadMode) != 1) showError_();
            return;
        case DropAction::Kind::OpenWindow:
            // If the command did not run, the active window is some earlier one and must not be
            // given the file.
            if (!router_.run(action.windowId)) return;
            break;
        case DropAction::Kind::OpenSource:
            if (!router_.run(kCmdNewSourceWindow)) return;
            break;
    }
    // Read after the command, since that is what opened or activated the receiver.
    QMdiSubWindow* active = mdi_->activeSubWindow();
    if (!active) return;
    // The window just opened or activated receives the file.
    if (auto* child = qobject_cast<CVqbCoreWnd*>(active)) child->DropFilesInChildWnd({QString::fromStdString(path)});
    emit fileDroppedInChild(QString::fromStdString(path));
}

// Rebuilds the recent files in the File menu each time it opens. While the target runs the
// existing items are left as they are.
void MainFrame::UpdateRecentMenu() {
    if (!fileMenu_ || checkRun(false) == kTargetRunning) return;
    for (QAction* action : recentActions_) {
        fileMenu_->removeAction(action);
        delete action;
    }
    recentActions_.clear();
    const auto& recent = vqbApp().RecentDownloads();
    // The list may hold more entries than the chosen maximum, so the smaller number is shown.
    const int count = std::min(recent.size(), recent.maximum());
    if (count == 0 || fileMenu_->actions().isEmpty()) return;
    const auto separator = [this] {
        auto* action = new QAction(fileMenu_);
        action->setSeparator(true);
        // Separators made here are recorded with the entries, so the next rebuild removes them too
        // and they do not pile up.
        recentActions_.push_back(action);
        return action;
    };
    // The entries stand between two separators directly above the last
    // item; the one above that item is there already when the menu has one.
    const QList<QAction*> items = fileMenu_->actions();
    QAction* below = items.size() >= 2 && items[items.size() - 2]->isSeparator() ? items[items.size() - 2] : nullptr;
    if (!below) {
        below = separator();
        fileMenu_->insertAction(items.back(), below);
    }
    // Entries are then inserted before the lower separator, which keeps their order. A menu of
    // Open, separator, Exit with two files becomes Open, separator, 1, 2, separator, Exit.
    fileMenu_->insertAction(below, separator());
    for (int i = 0; i < count; ++i) {
        const RecentDownloadEntry* entry = recent.GetAt(i);
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(
                                       QString::fromStdString(abbreviatedFileName(entry->file))),
                                   fileMenu_);
        // The same numbering as the constructor's commands: the item shown as 1 has index 0 and
        // runs kFirstRecentDownload.
        const std::uint32_t id = kFirstRecentDownload + static_cast<std::uint32_t>(i);
        connect(action, &QAction::triggered, this, [this, id] { router_.run(id); });
        fileMenu_->insertAction(below, action);
        recentActions_.push_back(action);
    }
}

// Reopens the windows saved in the profile by running their commands. Ids the router does not know
// are filtered out, so window commands and add-ins must be registered before this is called.
int MainFrame::ResumeWindows() {
    const settings::PrivateProfile profile(vqbApp().ProfilePath());
    const std::string saved = profile.getString("Resume", "WindowID", "");
    for (const std::uint32_t id : windowsToReopen(saved, [this](std::uint32_t command) {
             return router_.has(command);
         })) {
        router_.run(id);
    }
    // A maximised child fills the area again with its restored layout.
    if (QMdiSubWindow* active = mdi_->activeSubWindow(); active && active->isMaximized()) {
        active->showNormal();
        active->showMaximized();
    }
    return 1;
}

// Connects the event handling to the frame's timer, panes, command update and document views. The
// order of these steps for each event is decided in FrameEvents.
FrameEventPort MainFrame::eventPort() {
    FrameEventPort port;
    port.startRunTimer = [this] { runTimer_.start(); };
    port.stopRunTimer = [this] { runTimer_.stop(); };
    port.runStopped = [this] {
        // The poller is told of the stop as well, since it also follows the run state and shows it
        // in the same pane.
        poller_.noteStopped();
        // The command-update pass comes before the views hear of the stop,
        // and with them the cached run state: without this the tool bar
        // would keep Go off and Stop on until the next pass.
        runStateCache().beforeViews(kExecutionStoppedEvent);
        SetStatusRunState(0);
    };
    port.acceptDrops = [this](bool accept) { setAcceptDrops(accept); };
    port.measure = []() -> std::optional<std::string> {
        const auto& core = coreFunctions();
        std::int32_t value = 0;
        // The value counts only when the core returns 1; otherwise nullopt keeps a failed reading
        // apart from a measured 0.
        if (!core.IN1_Get_Measure || core.IN1_Get_Measure(&value) != 1) return std::nullopt;
        return std::to_string(value);
    };
    port.breakReason = []() -> std::optional<std::string> {
        const auto& core = coreFunctions();
        std::int32_t reason = 0;
        if (core.IN1_Get_Break_reason) core.IN1_Get_Break_reason(&reason);
        // Reason 0 means there is none to show, which is also the result when the core lacks the
        // function.
        if (reason == 0) return std::nullopt;
        return std::to_string(reason);
    };
    port.showMeasure = [this](const char* text) { SetStatusMeasure(text); };
    port.showBreak = [this](const char* text) { SetStatusBreak(text); };
    port.starting = [] { return vqbApp().IsInitial() != 0; };
    port.commandUpdate = [this] { updateCommands(); };
    port.updateViews = [](long code) {
        // The null sender means no view is left out of the update.
        if (CVqbDoc* document = vqbApp().GetDocument()) document->UpdateAllViews(nullptr, code);
    };
    port.commandLanguage = [](long code) {
        const ModuleHandle gui = vqbApp().GetVqbGuiDllInstance();
        if (!gui) return;
        using Happen = int (*)(std::int32_t);
        // Looked up at each event, so a missing library or entry point just means the command
        // language is not told.
        if (auto happen = reinterpret_cast<Happen>(module::findEntryPoint(gui, "CMD_Happen")))
            happen(static_cast<std::int32_t>(code));
    };
    return port;
}

// Supplies the poller with the clock, the core's sampling interval and the run-state query. The
// timer calls tick(), and the poller works through these callbacks.
RunPollerPort MainFrame::pollerPort() {
    RunPollerPort port;
    port.now = [this] { return clock_(); };
    port.samplingInterval = [] {
        const auto& core = coreFunctions();
        return core.ENV_Get_CheckRunSampling ? core.ENV_Get_CheckRunSampling() : 0;
    };
    port.queryHeld = [] {
        const auto& core = coreFunctions();
        // Queries are held back while the core reports free-run mode or a load in progress; a
        // missing function counts as no.
        return (core.IN1_Is_FreeRunMode && core.IN1_Is_FreeRunMode() != 0) ||
               (core.LOAD_IsLoading && core.LOAD_IsLoading() != 0);
    };
    port.checkRun = checkRun;
    port.showRunState = [this](int running) { SetStatusRunState(running); };
    port.raiseTick = [] {
        const auto& core = coreFunctions();
        // The tick is raised through the core, and without its event function there is no tick.
        if (core.EVT_Happen) core.EVT_Happen(static_cast<std::int32_t>(kPeriodicTickEvent));
    };
    port.commandUpdate = [this] { updateCommands(); };
    return port;
}

void MainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The event comes both when activation is gained and when it is lost; only gaining it goes on.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
    // Posted, not raised through the core: the program window checks its
    // file on disk, and the automation clients do not hear of it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Sent to the frame's own registered handle, where the handler passes lParam to
            // onTargetEvent. The queued call has this frame as its context, so Qt drops it if the
            // frame is destroyed first.
            win::sendMessage(registration_.handle(), win::kTargetEventMessage,
                             kTargetEventParameter, kMainWindowActivatedEvent);
        },
        Qt::QueuedConnection);
}

}  // namespace qel::host
