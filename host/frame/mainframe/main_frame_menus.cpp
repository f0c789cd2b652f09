#include "host/frame/mainframe/main_frame.h"

#include "host/frame/addins/add_in_menu.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/app/definition_file.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/dialogs/version_dlg.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/lists/command_list_dialog.h"
#include "host/frame/lists/custom_commands.h"
#include "host/frame/mainframe/brief_target_work.h"
#include "host/frame/mainframe/main_frame_support.h"
#include "host/frame/mainframe/menu_text_helpers.h"
#include "host/frame/mainframe/window_menu.h"
#include "host/frame/rundialogs/startup_dlg.h"
#include "host/frame/customize/customize_dialog.h"
#include "host/frame/shortcuts/virtual_keys.h"
#include "host/frame/templates/recent_downloads.h"
#include "host/frame/templates/window_kinds.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "host/frame/views/vqb_tool_bar.h"
#include "host/srcwin/scri_functions.h"
#include "platform/window/target_turn.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QToolBar>

#include <algorithm>
#include <filesystem>
#include <string>

namespace qel::host {

ApplicationPorts CMainFrame::applicationPorts() {
    ApplicationPorts ports;
    ports.macroEngine = [] { return vqbApp().GetYBEngineDllInstance(); };
    ports.targetGui = [] { return vqbApp().GetVqbGuiDllInstance(); };
    ports.profile = [] { return vqbApp().ProfilePath(); };
    ports.stopped = [] { return commandRunState() != kTargetRunning; };
    ports.runCommand = [this](std::uint32_t id) { return router_.run(id); };
    ports.openScript = [](const std::string& file) { SCRI_ScriptOpen(file.c_str(), 0); };
    ports.customWindowList = [this] {
        lists::CCustomWindowListDlg dialog(vqbApp().ProfilePath(), vqbApp().GetYBEngineDllInstance() != nullptr, this);
        dialog.exec();
    };
    ports.customize = [this] {
        customize::CustomizeDialog sheet(this, &addIns_);
        sheet.setPromptPort(&vqbApp().Prompt());
        sheet.setCustomWindowsChanged([this] { BuildCustomWindowMenu(); });
        sheet.exec();
    };
    ports.startUp = [this] {
        CStartupDlg dialog(this);
        dialog.exec();
    };
    ports.about = [this] {
        std::vector<void*> modules;
        for (const auto& entry : addIns_.entries()) modules.push_back(entry->module);
        CVersionDlg dialog(vqbApp().GetDefFilename(), std::move(modules), this);
        dialog.exec();
    };
    ports.make = [] { lists::runMake(vqbApp().ProfilePath()); };
    ports.activeHelpTopic = [this] {
        if (auto* child = qobject_cast<CVqbCoreWnd*>(mdi_->activeSubWindow())) return child->GetHelpTopicID();
        return kMainWindowHelpTopic;
    };
    ports.customWindowsChanged = [this](const std::vector<lists::ListEntry>& shown) { showCustomWindows(shown); };
    return ports;
}

void CMainFrame::BuildCustomWindowMenu() { application_->BuildCustomWindowMenu(); }

void CMainFrame::showCustomWindows(const std::vector<lists::ListEntry>& shown) {
    if (!optionalWindowsMenu_ || !customWindowsMenu_) return;
    if (!vqbApp().GetYBEngineDllInstance()) {
        optionalWindowsMenu_->removeAction(customWindowsMenu_->menuAction());
        return;
    }
    if (!optionalWindowsMenu_->actions().contains(customWindowsMenu_->menuAction())) {
        const QList<QAction*> items = optionalWindowsMenu_->actions();
        optionalWindowsMenu_->insertMenu(items.isEmpty() ? nullptr : items.front(), customWindowsMenu_);
    }
    // "&Option" and its separator stay; the custom windows follow them.
    const QList<QAction*> items = customWindowsMenu_->actions();
    for (qsizetype i = 2; i < items.size(); ++i) {
        customWindowsMenu_->removeAction(items[i]);
        delete items[i];
    }
    std::uint32_t id = kCmdFirstCustomWindow;
    for (const auto& entry : shown) {
        auto* action = customWindowsMenu_->addAction(QString::fromStdString(entry.title()));
        action->setObjectName(QString::number(id));
        // A window's command: under work its window opens, and what it
        // could not read yet is answered (greyed_by_work.h).
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
        ++id;
    }
}

void CMainFrame::ReadAddIns() {
    CVqbCoreApp& app = vqbApp();
    const std::filesystem::path definition = app.GetDefFilename();
    if (definition.empty()) return;
    // Add-in libraries are found where the program's own libraries are.
    addIns_.Read(definition, app.ProfilePath(), [&](const std::string& module) {
        if (module.empty()) return std::filesystem::path();
        const LibraryLocation found = locateLibrary("Module", module, definition, app.ProgramFolder());
        return found.error.empty() ? found.path : std::filesystem::path();
    });
    // The first entry with an id serves it, also when the id is one of the
    // host's own commands.
    for (const auto& entry : addIns_.entries()) {
        if (addIns_.find(entry->ID) != entry.get()) continue;
        OptionalWindowEntry* served = entry.get();
        router_.add(static_cast<std::uint32_t>(served->ID),
                    {[served] {
                         if (served->Create(served->ID) == 0)
                             ERR_DispErrMsg(kCannotCreateWindowError, addInErrorName(served->Title).c_str());
                     },
                     [served] { return served->IsEnableToOpen() != 0; },
                     {}});
    }
    if (ModuleHandle events = addIns_.hardwareEventModule()) app.SetHWEventDllInstance(events);
    // The commands the program has no prompt for show the add-in's.
    for (const auto& [id, action] : actions_) {
        if (!promptOf(id).empty()) continue;
        action->setStatusTip(QString::fromStdString(addInPrompt(static_cast<std::int32_t>(id), {}, addIns_)));
    }
}

void CMainFrame::BuildAddInMenu() {
    if (addInMenuBuilt_) return;
    QMenu* optional = AfxFindSubMenu(menuBar(), kOptionalWindowsMenuText);
    // Looked for again when the next menu opens.
    if (!optional) return;
    addInMenuBuilt_ = true;
    const auto items = addInMenuItems(addIns_);
    if (items.empty()) return;
    std::vector<std::string> texts;
    for (QAction* item : optional->actions()) texts.push_back(item->text().toStdString());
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
        // A window's command, as a custom window's item is.
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
        addInItems_.emplace_back(id, action);
    }
    // Each item is enabled as its library says when the popup opens.
    connect(popup, &QMenu::aboutToShow, this, [this] {
        for (const auto& [id, action] : addInItems_) action->setEnabled(router_.enabled(id));
    });
    optional->insertMenu(optional->actions().at(static_cast<qsizetype>(*position)), popup);
}

void CMainFrame::buildMenus() {
    std::map<FrameMenu, QMenu*> menus;
    for (const auto& [menu, title] : kFrameMenuTitles) {
        const bool inner = std::any_of(kFrameSubMenus.begin(), kFrameSubMenus.end(),
                                       [of = menu](const SubMenu& sub) { return sub.menu == of; });
        // A popup inside another menu goes in once that menu has its items.
        QMenu* popup = inner ? new QMenu(fromView(title), this) : menuBar()->addMenu(fromView(title));
        menus[menu] = popup;
        if (menu == FrameMenu::File) {
            fileMenu_ = popup;
            connect(popup, &QMenu::aboutToShow, this, [this] { UpdateRecentMenu(); });
        }
        if (menu == FrameMenu::Window) {
            connect(popup, &QMenu::aboutToShow, this,
                    [this, popup] { refreshOpenWindowList(popup, mdi_, openWindowItems_); });
        }
        // Commands are asked again each time a menu opens.
        connect(popup, &QMenu::aboutToShow, this, [this] {
            BuildAddInMenu();
            updateCommands();
        });
    }
    // The built-in window kinds, each opened by its own command.
    auto* basic = new QMenu(QStringLiteral("&BasicWindows"), this);
    menuBar()->insertMenu(menus.at(FrameMenu::OptionalWindows)->menuAction(), basic);
    connect(basic, &QMenu::aboutToShow, this, [this] { updateCommands(); });
    for (const WindowKind& kind : kWindowKinds) {
        if (kind.id == kCmdSoftwareBreakWindow) continue;
        auto* action = basic->addAction(fromView(kind.menuText));
        const std::uint32_t id = kind.id;
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
        actions_[id] = action;
    }
    toolBar_ = new CVqbToolBar(QStringLiteral("Main"), this);
    addToolBar(toolBar_);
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
            connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
            actions_[id] = action;
            continue;
        }
        if (command.id == 0) {
            popup->addSeparator();
            continue;
        }
        auto* action = popup->addAction(fromView(command.text));
        action->setStatusTip(fromView(longPrompt(command.prompt)));
        action->setIconText(fromView(shortName(command.prompt)));
        action->setCheckable(command.menu == FrameMenu::View);
        const std::uint32_t id = command.id;
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
        actions_[id] = action;
    }
    for (const SubMenu& sub : kFrameSubMenus) {
        QMenu* parent = menus.at(sub.parent);
        const QList<QAction*> items = parent->actions();
        QAction* before = sub.before != 0 ? action(sub.before) : (items.isEmpty() ? nullptr : items.front());
        parent->insertMenu(items.contains(before) ? before : nullptr, menus.at(sub.menu));
    }
}

void CMainFrame::useAccelTable(const AccelTable* table) {
    for (QShortcut* shortcut : shortcuts_) delete shortcut;
    shortcuts_.clear();
    // The core's message pump translates the same keys during long target
    // operations; it is always handed the table in force, null when none is.
    const auto& core = coreFunctions();
    if (core.EVT_SetAccelData)
        core.EVT_SetAccelData(const_cast<AccelTable*>(table), table ? registration_.handle() : nullptr);
    if (!table) return;
    for (const QelAccel& accel : table->entries) {
        const auto keys = keyCombinationOf(accel);
        if (!keys) continue;
        auto* shortcut = new QShortcut(QKeySequence(*keys), this);
        shortcut->setContext(Qt::WindowShortcut);
        const std::uint32_t id = accel.cmd;
        connect(shortcut, &QShortcut::activated, this, [this, id] {
            updateCommands();
            if (router_.has(id)) {
                runCommand(id);
                return;
            }
            // A command of a window's own menu goes to the active window,
            // as that menu's item sends it; under work it answers as the
            // item does (greyed, or kept from the target).
            auto* child = qobject_cast<CVqbCoreWnd*>(mdi_->activeSubWindow());
            if (!child) return;
            // Given while a client's brief call holds the target, so from
            // under its pump: carried out on the window it was given to once
            // the call has returned, as the item's click is.
            if (briefWorkHolds() && afterBrief_.wait([this, window = QPointer<CVqbCoreWnd>(child), id] {
                    if (window) runWindowsKey(*window, id);
                }))
                return;
            runWindowsKey(*child, id);
        });
        shortcuts_.push_back(shortcut);
    }
}

void CMainFrame::runWindowsKey(CVqbCoreWnd& window, std::uint32_t id) {
    const std::uint64_t keptBefore = win::keptFromTargetCount();
    const bool ran = window.RunMenuCommand(id);
    if (CommandsFollowWork::workHolds() && (!ran || win::keptFromTargetCount() != keptBefore)) refuseCommand();
}

// Built whatever the target does: an item left out under work would move
// the items below it up into its place, under the person's pointer. Work
// greys the items with the frame's commands instead.
void CMainFrame::UpdateRecentMenu() {
    if (!fileMenu_) return;
    for (QAction* action : recentActions_) {
        if (const auto id = commandOf(*action)) actions_.erase(*id);
        fileMenu_->removeAction(action);
        delete action;
    }
    recentActions_.clear();
    const auto& recent = vqbApp().RecentDownloads();
    const int count = std::min(recent.size(), recent.maximum());
    if (count == 0 || fileMenu_->actions().isEmpty()) return;
    const auto separator = [this] {
        auto* action = new QAction(fileMenu_);
        action->setSeparator(true);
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
    fileMenu_->insertAction(below, separator());
    for (int i = 0; i < count; ++i) {
        const RecentDownloadEntry* entry = recent.GetAt(i);
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(
                                       QString::fromStdString(abbreviatedFileName(entry->file))),
                                   fileMenu_);
        const std::uint32_t id = kFirstRecentDownload + static_cast<std::uint32_t>(i);
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
        fileMenu_->insertAction(below, action);
        recentActions_.push_back(action);
        actions_[id] = action;
    }
}

}  // namespace qel::host
