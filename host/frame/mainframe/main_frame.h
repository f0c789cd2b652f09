#pragma once

#include "host/frame/addins/add_in_windows.h"
#include "host/frame/commands/application_commands.h"
#include "host/frame/commands/command_router.h"
#include "host/frame/commands/debug_commands.h"
#include "host/frame/commands/save_file_commands.h"
#include "host/frame/commands/download_commands.h"
#include "host/frame/drops/drop_rules.h"
#include "host/frame/mainframe/close_sequence.h"
#include "host/frame/mainframe/commands_follow_work.h"
#include "host/frame/mainframe/frame_events.h"
#include "host/frame/mainframe/greyed_by_work.h"
#include "host/frame/mainframe/held_down_buttons.h"
#include "host/frame/mainframe/commands_after_brief_work.h"
#include "host/frame/mainframe/refusal_notice.h"
#include "host/frame/mainframe/run_poller.h"
#include "host/frame/mainframe/status_panes.h"
#include "host/frame/shortcuts/shortcut_keys.h"
#include "host/frame/templates/window_commands.h"
#include "host/frame/toolbar/toolbar_customize_dialog.h"
#include "host/frame/toolbar/toolbar_layout.h"
#include "host/frame/views/vqb_tool_bar.h"
#include "platform/portable_types.h"
#include "platform/window/window_registry.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QShortcut;
class QToolBar;
class CVqbCoreWnd;

namespace qel::host {

// The main window of the desktop program: the area the data windows live
// in, the menus, the tool bar and the six status panes. Target events reach
// it as the platform's window message from the core; the logic of each piece
// lives in a plain class (StatusPanes, FrameEvents, RunPoller, the command
// router), this class draws and forwards.
class QEL_EXPORT CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    QMdiArea* mdiArea() const { return mdi_; }
    CVqbToolBar* mainToolBar() const { return toolBar_; }
    CommandRouter& router() { return router_; }
    // The action of a command of the menus; null for an unknown id.
    QAction* action(std::uint32_t id) const;
    WindowHandle windowHandle() const { return registration_.handle(); }

    void SetStatusCommType();
    void SetStatusMeasure(const char* text);
    void SetStatusRunState(int running);
    void SetStatusBreak(const char* text);
    void SetStatusEditPos(const char* text);
    void SetTitleFile(const QString& text);
    const StatusPanes& panes() const { return panes_; }
    // How many source files are being edited; the core's count unless given.
    void setEditCount(std::function<int()> count) { panes_.setEditCount(std::move(count)); }
    QLabel* paneLabel(int pane) const { return labels_.at(static_cast<std::size_t>(pane)); }

    // The run poll's clock in milliseconds; tests may give one they move.
    void setClock(std::function<std::uint32_t()> clock) { clock_ = std::move(clock); }
    // How long a command given during a client's brief call waits for the
    // call's end before it is refused.
    void setBriefCallBound(std::chrono::milliseconds bound);
    // That clock now: the windows that sample while the target runs read it too.
    std::uint32_t now() const { return clock_(); }
    bool runTimerActive() const { return runTimer_.isActive(); }
    // One tick of the run poll, as the 10 ms timer gives it.
    void pollRunState() { poller_.tick(); }

    // The command-update pass: every action's enabled and checked state is
    // asked again, then every window hears of it.
    void updateCommands();
    // A command the person asked for by a menu, a button or a key: one
    // that is refused says so, with a beep and, when the target or work
    // on it holds it back, the running-target answer on the status bar.
    void runCommand(std::uint32_t id);

    long onTargetEvent(long code);

    // Reopens the windows of the last session, each through its command;
    // always 1.
    int ResumeWindows();
    // The main window's placement and bars as the last closing left them;
    // a placement on no screen keeps the default.
    void RestoreFrameState();
    // Whether the saved state asks for a maximised window.
    bool showMaximizedAtStart() const { return maximizeAtStart_; }
    FramePlacement currentPlacement() const;
    const ToolBarStyle& toolBarStyle() const { return toolBarStyle_; }
    void applyToolBarStyle(const ToolBarStyle& style);
    WindowCommands& windowCommands() { return *windowCommands_; }

    // The main tool bar's buttons, 0 for a separator.
    ToolBarButtons toolBarButtons() const;
    void setToolBarButtons(const ToolBarButtons& buttons);
    // What a first start shows: the target GUI library's list, else the
    // Debug menu's commands.
    const ToolBarButtons& defaultToolBar() const { return defaultToolBar_; }
    // Every command the main tool bar may show: the defaults first, then
    // the menus' commands and the window kinds, each with its label.
    std::vector<ToolBarCommand> toolBarCatalogue() const;
    // "Customize...": opens the customisation dialog on the main tool bar,
    // or brings the open one to the front.
    void OnViewToolBarCustomize();
    // The open customisation dialog; null when none is open.
    ToolBarCustomizeDialog* toolBarCustomizeDialog() const { return customize_; }
    // The main tool bar's popup; it deletes itself once closed.
    QMenu* toolBarContextMenu();

    // Lists the source files changed and not saved, for the closing.
    void setChangedSources(std::function<std::vector<ChangedSource>()> list) {
        changedSources_ = std::move(list);
    }

    // The add-in window kinds the definition file lists.
    const AddInWindowTable& addIns() const { return addIns_; }
    // Reads them and routes each one's window command to its library.
    void ReadAddIns();
    // Puts the "&Add-In Windows" popup into "O&ptionalWindows", once; until
    // that menu is found, each menu that opens looks again.
    void BuildAddInMenu();

    // Handles a file dropped on the frame or passed on by a data window.
    void dropFile(const std::string& path);
    // Downloads a file with a load mode; 1 on success. Empty: loadable
    // files dropped open nothing.
    void setLoadFile(std::function<int(const std::string& path, int mode)> load) {
        loadFile_ = std::move(load);
    }

    // Where the dialogs of every window are asked (the application's
    // prompt port): Qt's dialogs owned by this window unless a port was
    // installed before it was made, or is given here.
    void setPromptPort(std::shared_ptr<PromptPort> prompt);
    // The questions the frame and its windows ask: the application's port.
    PromptPort& promptPort();

    // Shows the core's current error; the error display unless replaced.
    void setErrorDisplay(std::function<void()> show) { showError_ = std::move(show); }

    // Puts the recent downloads into the File menu, between the two
    // separators above its last item; left as it is while the target runs.
    void UpdateRecentMenu();

    // Fills the "C&ustom Windows" popup of "O&ptionalWindows" with the custom
    // windows the list marks for the menu; without a macro engine the popup
    // leaves the menu.
    void BuildCustomWindowMenu();
    ApplicationCommands& applicationCommands() { return *application_; }

    // The keys the accelerator table binds, as the frame's shortcuts.
    const std::vector<QShortcut*>& shortcuts() const { return shortcuts_; }

    // Closes the desktop as File > Exit does but asks nothing (the
    // session is ending: nobody is there to answer): no confirmation, the
    // changed sources kept as they are on disk, the boxes open below
    // answered as Escape answers them; the program then ends.
    void closeWithoutAsking();

signals:
    // A dropped file for the window a drop just opened or activated.
    void fileDroppedInChild(const QString& path);
    // Sent on every command-update pass, so that the data windows bring
    // their own commands up to date.
    void commandsUpdating();

protected:
    // Only the tool bar has a popup of its own; elsewhere a right click
    // shows nothing.
    QMenu* createPopupMenu() override { return nullptr; }
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Asks for an update pass whenever the commands' states may have
    // changed: a click or a key anywhere, another window active, a window
    // closed. The pass runs once the events so far are handled.
    void watchCommandChanges();
    void buildMenus();
    void buildStatusBar();
    // The actions' states alone: nothing else hears of it.
    void updateOwnCommands();
    // Refuses the person's command `id`, or a window's command when none.
    void refuseCommand(std::optional<std::uint32_t> id = std::nullopt);
    // Answers the commands that waited in vain for a client's brief call.
    void refuseAfterBriefCall();
    // The command of one of this window's own actions.
    std::optional<std::uint32_t> commandOf(const QAction& action) const;
    ClosePorts closePorts();
    // Holds a close that came while work runs below the event loop: that
    // work is asked to stop, and the close is carried out once it has
    // returned.
    void holdClose();
    // What a close that went through does: the exit event, the saves, the
    // child windows' end.
    void carryOutClose();
    void loadToolBar();
    void useAccelTable(const AccelTable* table);
    // A key of the table that gives `id`, a command of `window`'s own menu,
    // as its item does.
    void runWindowsKey(CVqbCoreWnd& window, std::uint32_t id);
    void showPanes();
    FrameEventPort eventPort();
    RunPollerPort pollerPort();
    WindowCommandPorts windowCommandPorts();

    QMdiArea* mdi_ = nullptr;
    CVqbToolBar* toolBar_ = nullptr;
    std::array<QLabel*, kPaneCount> labels_{};
    StatusPanes panes_;
    CommandRouter router_;
    std::unique_ptr<DebugCommands> debug_;
    std::map<std::uint32_t, QAction*> actions_;
    QMenu* fileMenu_ = nullptr;
    // The recent-download items and the separators added for them.
    std::vector<QAction*> recentActions_;
    // The open-window items at the end of the Window menu.
    std::vector<QAction*> openWindowItems_;
    bool addInMenuBuilt_ = false;
    std::vector<std::pair<std::uint32_t, QAction*>> addInItems_;
    FrameEvents events_;
    std::function<std::uint32_t()> clock_;
    std::unique_ptr<RefusalNotice> refusal_;
    HeldDownButtons heldDown_{[this] { updateOwnCommands(); }};
    CommandsAfterBriefWork afterBrief_{kBriefCallBound, [this] { refuseAfterBriefCall(); }};
    GreyedByWork greyedByWork_{[this](const QAction& action) { return commandOf(action); },
                               [this](std::uint32_t id) { runCommand(id); }, [this] { refuseCommand(); },
                               [this](std::function<void()> command) { return afterBrief_.wait(std::move(command)); }};
    RunPoller poller_;
    QTimer runTimer_;
    // Set while the held close, its work below returned, closes the window.
    bool closingHeld_ = false;
    bool closingUnasked_ = false;
    QTimer idleUpdate_;
    std::unique_ptr<CommandsFollowWork> followWork_;
    // The run-state pane says RUN for a step, over or return that lasted.
    bool runShownByWork_ = false;
    win::WindowRegistration registration_;
    std::vector<QShortcut*> shortcuts_;
    DropAssociations associations_;
    AddInWindowTable addIns_;
    std::function<int(const std::string&, int)> loadFile_;
    std::function<void()> showError_;
    std::function<std::vector<ChangedSource>()> changedSources_;
    ToolBarStyle toolBarStyle_{true, false, true, false};
    bool maximizeAtStart_ = false;
    ToolBarButtons defaultToolBar_;
    std::unique_ptr<WindowCommands> windowCommands_;
    // The port this window installed, taken out again when it goes.
    std::shared_ptr<PromptPort> prompt_;
    std::unique_ptr<DownloadCommands> downloads_;
    std::unique_ptr<ApplicationCommands> application_;
    ApplicationPorts applicationPorts();
    void showCustomWindows(const std::vector<lists::ListEntry>& shown);
    // The "C&ustom Windows" popup and its item in "O&ptionalWindows"; the
    // items after "&Option" and its separator are the custom windows.
    QMenu* optionalWindowsMenu_ = nullptr;
    QMenu* customWindowsMenu_ = nullptr;
    std::unique_ptr<SaveFileCommands> saveFiles_;
    bool starting_ = false;
    QPointer<ToolBarCustomizeDialog> customize_;
};

}  // namespace qel::host
