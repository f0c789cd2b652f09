/*
 * Builds the frames of the source and program windows and carries commands between their menu,
 * their tool buttons and the view. Every action holds its command id as data: a trigger passes the
 * id to the view's OnCommand, and OnUpdateCommand gives the enabled and checked state back. The
 * one menu is shared, so its items serve the active view, while a tool button serves the view of
 * its own window. Activation trims the menu and connects the buttons. Closing runs in a fixed
 * order: save question, settings, base class, end of editing.
 */
#include "host/srcwin/src_wnd.h"

#include "host/srcwin/prg_view.h"
#include "host/srcwin/src_view.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/profile/profile_functions.h"
#include "host/frame/templates/built_in_windows.h"
#include "host/frame/views/window_menus.h"

#include "host/srcwin/source_view_commands.h"
#include "platform/ui/ui_services.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMessageBox>

#include <filesystem>

namespace {

// The meta objects name the frame and view classes; Qt can create an object from a meta object
// only through a Q_INVOKABLE constructor, so the frames' constructors must keep that mark.
const qel::host::BuiltInWindowRegistration programWindow{
    {41250, 115, &CPrgWnd::staticMetaObject, &CPrgView::staticMetaObject}};
const qel::host::BuiltInWindowRegistration sourceWindow{
    {41251, 117, &CSrcWnd::staticMetaObject, &CSrcView::staticMetaObject}};
// The program and source windows share one menu.
const qel::host::WindowMenuRegistration menuRegistration{131, &CSrcWnd::WindowMenu};

}  // namespace

namespace cmd = qel::srcwin::cmd;

namespace {

struct Item {
    std::uint32_t id;  // 0: a separator
    const char* text;
};

struct Popup {
    const char* text;  // null: a separator
    std::vector<Item> items;
};

QAction* addItem(QMenu* menu, const Item& item) {
    if (item.id == 0) return menu->addSeparator();
    QAction* action = menu->addAction(QString::fromLatin1(item.text));
    // The id stored here is how followView, TrimMenu and DropModeCycleItem recognise an item
    // later.
    action->setData(item.id);
    // The view is looked up at the moment of the click, since the menu outlives any one window;
    // with no active view the click does nothing.
    QObject::connect(action, &QAction::triggered, action, [id = item.id] {
        if (CSrcView* view = CSrcView::Active()) view->OnCommand(id);
    });
    return action;
}

// Before a popup shows, its items take the active view's states.
void followView(QMenu* popup) {
    QObject::connect(popup, &QMenu::aboutToShow, popup, [popup] {
        CSrcView* view = CSrcView::Active();
        for (QAction* action : popup->actions()) {
            // A submenu is skipped because it has its own followView connection and carries no
            // command id.
            if (action->isSeparator() || action->menu()) continue;
            const auto state = view ? view->OnUpdateCommand(action->data().toUInt()) : CVqbCoreWnd::CommandState{false, false};
            action->setEnabled(state.enabled);
            // An item is checkable only while it is checked or has just been. When the state falls
            // from checked to unchecked, isChecked() still holds it checkable so that
            // setChecked(false) clears the mark; at the next showing it becomes a plain item
            // again.
            action->setCheckable(state.checked || action->isChecked());
            action->setChecked(state.checked);
        }
    });
}

// 1: the target lets the program window be closed.
constexpr std::int32_t kServiceProgramWindowOptional = 1018;

}  // namespace

// Built on the first call and then kept, so an item removed by TrimMenu or DropModeCycleItem is
// gone from every window that uses this menu, and stays gone.
QMenu* CSrcWnd::WindowMenu() {
    static QMenu* menu = MakeWindowMenu();
    return menu;
}

QMenu* CSrcWnd::MakeWindowMenu() {
    auto* bar = new QMenu;
    {
        QMenu* option = bar->addMenu(QStringLiteral("&Option"));
        followView(option);
        // TrimMenu and DropModeCycleItem depend on this layout: Option must be the first action of
        // the bar, the coverage popup is found by its exact text, the mode popup by its title, and
        // the separator that ends the Save Mix group must stand directly before the coverage
        // popup.
        const std::vector<Popup> layout{
            {"", {{cmd::kFont, "&Font..."}, {cmd::kTab, "&TAB..."}, {cmd::kColor, "&Color..."}, {0, ""}}},
            {"&View", {{cmd::kViewSource, "&Source..."}, {cmd::kViewAddress, "&Address..."}, {cmd::kViewPC, "&Program Counter"}}},
            {"&Mode",
             {{cmd::kMode, "Mode"}, {cmd::kSourceMode, "&Source Mode"}, {cmd::kMixMode, "&Mix Mode"},
              {cmd::kDisasmMode, "&Disasm Mode"}}},
            {"&Layout", {{cmd::kLineArea, "&Line Area"}, {cmd::kAddressArea, "&Address Area"}, {cmd::kCodeArea, "&Code Area"}}},
            {"", {{cmd::kLineAssemble, "Line &Assemble..."}, {cmd::kSaveMix, "&Save Mix..."}, {0, ""}}},
            {"Co&verage",
             {{cmd::kCoverageOnOff, "&On/Off"}, {cmd::kCoverageBase, "&Base..."}, {cmd::kCoverageClear, "&Clear"},
              {cmd::kCoverageRefresh, "&Refresh"}}},
            {"", {{0, ""}}},
            {"&Edit",
             {{cmd::kEditOn, "&On"}, {cmd::kEditSave, "&Save"}, {cmd::kEditSaveAs, "Save&As"}, {cmd::kEditSaveAll, "Save Al&l"},
              // The main menu has no Edit popup of its own to hold it.
              {0, ""}, {cmd::kFind, "&Find...\tCtrl+F"}}},
        };
        for (const Popup& popup : layout) {
            QMenu* target = option;
            // An empty text means no popup: the items go straight into the Option menu, in their
            // place in the order.
            if (*popup.text) {
                target = option->addMenu(QString::fromLatin1(popup.text));
                followView(target);
            }
            for (const Item& item : popup.items) addItem(target, item);
        }
    }
    return bar;
}

// Items the target cannot serve leave the menu: the coverage popup with the
// separator before it, and the line assembler.
void CSrcWnd::TrimMenu(QMenu* menu, const qel::host::CoreFunctions& core) {
    if (!core.IN1_Get_service_info || !menu) return;
    QMenu* option = menu->actions().value(0) ? menu->actions().value(0)->menu() : nullptr;
    if (!option) return;
    if (core.IN1_Get_service_info(qel::srcwin::kServiceCoverage) == 0) {
        // The list is a copy, so index i - 1 still names the separator after the popup has been
        // removed. Of separator, Coverage, separator only the last one stays, so two never meet.
        // On a later activation the text is no longer found and nothing more is removed.
        const auto actions = option->actions();
        for (qsizetype i = 0; i < actions.size(); ++i) {
            if (actions[i]->text() != QStringLiteral("Co&verage")) continue;
            option->removeAction(actions[i]);
            if (i > 0 && actions[i - 1]->isSeparator()) option->removeAction(actions[i - 1]);
            break;
        }
    }
    // The loop also runs over a copy of the action list, so removing an item does not disturb it.
    if (core.IN1_Get_service_info(qel::srcwin::kServiceLineAssembler) == 0)
        for (QAction* action : option->actions())
            if (action->data().toUInt() == cmd::kLineAssemble) option->removeAction(action);
}

CSrcWnd::CSrcWnd(QWidget* parent) : CVqbCoreWnd(parent) {
    setKind("SrcWindow", "Source Window");
    m_dwHelpTopic = 1020;
    m_pWindowMenu = WindowMenu();
    m_DefaultButtons = {cmd::kView, 0, cmd::kSourceMode, cmd::kMixMode, cmd::kDisasmMode};
    // Taken from the list so that the two cannot differ; the 0 entry counts too, which makes 5.
    m_nDefaultButtonCount = int(m_DefaultButtons.size());
    m_ButtonTexts = {{cmd::kView, "View"},           {cmd::kSourceMode, "Source"},   {cmd::kMixMode, "Mix"},
                     {cmd::kDisasmMode, "Disasm"},   {cmd::kFont, "Font"},          {cmd::kTab, "TAB"},
                     {cmd::kColor, "Color"},         {cmd::kViewSource, "Source..."}, {cmd::kViewAddress, "Address"},
                     {cmd::kViewPC, "PC"},           {cmd::kLineArea, "Line Area"},  {cmd::kAddressArea, "Address Area"},
                     {cmd::kCodeArea, "Code Area"},  {cmd::kLineAssemble, "Line Assemble"},
                     {cmd::kCoverageOnOff, "Coverage"}, {cmd::kEditOn, "Edit"},     {cmd::kEditSave, "Save"}};
    m_nImageHeight = 16;
    m_nImageWidth = 16;
    // This runs at every activation. Trimming again finds nothing left to remove, and
    // ConnectToolBar returns at once after its first run.
    connect(this, &QMdiSubWindow::aboutToActivate, this, [this] {
        TrimMenu(WindowMenu(), qel::host::coreFunctions());
        ConnectToolBar();
    });
}

void CSrcWnd::ConnectToolBar() {
    // A second pass would connect the buttons again, and one click would then run its command
    // twice.
    if (toolBarConnected_) return;
    toolBarConnected_ = true;
    for (QAction* action : findChildren<QAction*>()) {
        const auto id = action->data().toUInt();
        // findChildren also returns actions that belong to nested objects, so the parent test
        // keeps those this window owns itself. The range test relies on the numeric order of the
        // command ids from kFont to kEditSaveAll.
        if (id < cmd::kFont || id > cmd::kEditSaveAll || action->parent() != this) continue;
        toolButtons_.push_back(action);
        // The states are refreshed right after the command, because it may change the mode and
        // because Qt toggles a checkable button by itself when it is clicked.
        connect(action, &QAction::triggered, this, [this, id] {
            if (auto* view = qobject_cast<CSrcView*>(View())) view->OnCommand(id);
            followToolBar();
        });
    }
    followToolBar();
    if (auto* main = qobject_cast<qel::host::CMainFrame*>(window()))
        connect(main, &qel::host::CMainFrame::commandsUpdating, this, &CSrcWnd::followToolBar);
}

void CSrcWnd::followToolBar() {
    auto* view = qobject_cast<CSrcView*>(View());
    if (!view) return;
    for (QAction* action : toolButtons_) {
        const auto state = view->OnUpdateCommand(action->data().toUInt());
        action->setEnabled(state.enabled);
        // The same rule as in followView: a button stays checkable for the one update that clears
        // its mark.
        action->setCheckable(state.checked || action->isChecked());
        action->setChecked(state.checked);
    }
}

void CSrcWnd::DropModeCycleItem() {
    const QAction* first = m_pWindowMenu ? m_pWindowMenu->actions().value(0) : nullptr;
    QMenu* option = first ? first->menu() : nullptr;
    if (!option) return;
    for (const QAction* popup : option->actions()) {
        QMenu* modes = popup->menu();
        // The mnemonic sign is taken out before comparing, so the title "&Mode" matches "Mode".
        if (!modes || QString(modes->title()).remove(QLatin1Char('&')) != QStringLiteral("Mode")) continue;
        for (QAction* item : modes->actions())
            if (!item->menu() && item->data().toUInt() == cmd::kMode) modes->removeAction(item);
    }
}

void CSrcWnd::closeEvent(QCloseEvent* event) {
    // While the program quits the main window has asked already.
    if (m_bModified == 1 && vqbApp().GetQuitFlag() == 0) {
        const auto answer = qel::ui::uiServices().messageBox(
            "\"" + filename_ + "\" has changed. Do you want to save it?", "Warning", qel::ui::Buttons::YesNoCancel,
            qel::ui::Icon::Warning);
        // Cancel leaves before anything is written. No goes on to close with m_bSaveOnClose at 0,
        // and Yes closes only if SaveBeforeClose succeeds.
        if (answer == qel::ui::Answer::Cancel) {
            event->ignore();
            return;
        }
        m_bSaveOnClose = answer == qel::ui::Answer::Yes ? 1 : 0;
        // A save that fails keeps the window and its edits.
        auto* view = qobject_cast<CSrcView*>(View());
        if (m_bSaveOnClose == 1 && view && !view->SaveBeforeClose()) {
            event->ignore();
            return;
        }
    }
    auto* view = qobject_cast<CSrcView*>(View());
    if (view) view->saveSettings();
    CVqbCoreWnd::closeEvent(event);
    // Editing ends only when the base class has accepted the close; a refused close leaves the
    // edit running. The view is used after the base call, so that call must not delete it at once.
    if (view && event->isAccepted()) view->FinishEditing();
}

// The name is also what KindName() gives the view for finding its settings section, and the title
// is the stem SetFilename adds to. Calling this later drops a file name already shown.
void CSrcWnd::setKind(const QString& name, const QString& title) {
    m_strWndName = name;
    m_strTitle = title;
    setWindowTitle(title);
}

void CSrcWnd::SetFilename(const std::string& path) {
    filename_ = path;
    // The title is rebuilt from the stem each time, so file names do not pile up: "src/main.c"
    // gives "Source Window [main.c]", or the whole path when HIDEPATH is not 1.
    QString title = m_strTitle;
    if (!path.empty()) {
        // [OTHER] HIDEPATH 1 (the default) shows the file's name only.
        const bool hidePath = AfxGetProfileInt("OTHER", "HIDEPATH", 1, nullptr) == 1;
        const std::string shown = hidePath ? std::filesystem::path(path).filename().string() : path;
        title += " [" + QString::fromLocal8Bit(shown.c_str()) + "]";
    }
    setWindowTitle(title);
}

// The base constructor has already set the source window's values, so the ones that differ are
// overwritten here.
CPrgWnd::CPrgWnd(QWidget* parent) : CSrcWnd(parent) {
    setKind("PrgWindow", "Program Window");
    m_dwHelpTopic = 1010;
    m_bCloseOnMissingFile = 0;
    connect(this, &QMdiSubWindow::aboutToActivate, this, &CPrgWnd::PreCreateWindow);
}

// Without the service function the answer is no, and so the window stays. The view's own core is
// asked first, the global one only when there is no view.
bool CPrgWnd::MayClose() const {
    const auto* view = qobject_cast<const CSrcView*>(View());
    const auto& core = view ? view->Core() : qel::host::coreFunctions();
    return core.IN1_Get_service_info && core.IN1_Get_service_info(kServiceProgramWindowOptional) == 1;
}

// The area gives a window its title-bar buttons when it takes it in, so the
// close button goes only once the window is the area's.
void CPrgWnd::PreCreateWindow() {
    if (!mdiArea()) return;
    const bool offered = MayClose();
    // The flag is touched only when it differs, so the repeated calls from show, activation and a
    // refused close cost nothing.
    if (windowFlags().testFlag(Qt::WindowSystemMenuHint) != offered) setWindowFlag(Qt::WindowSystemMenuHint, offered);
}

bool CPrgWnd::event(QEvent* event) {
    if (event->type() == QEvent::Show) PreCreateWindow();
    return CSrcWnd::event(event);
}

void CPrgWnd::SetFilename(const std::string& path) {
    const auto& core = qel::host::coreFunctions();
    // The core gets at most the first 1023 characters of the path, while the title is built from
    // the full one.
    if (core.LOAD_SetNowSrc) core.LOAD_SetNowSrc(path.substr(0, 1023).c_str());
    CSrcWnd::SetFilename(path);
}

// The program window stays while the target cannot let it go (capability
// 1018 is 0 for every monitor this system connects to); the program's end
// closes it.
void CPrgWnd::closeEvent(QCloseEvent* event) {
    // Once the quit flag is set the close goes through even if the target still needs the window,
    // and the base class then skips its save question.
    if (!MayClose() && vqbApp().GetQuitFlag() == 0) {
        PreCreateWindow();
        event->ignore();
        return;
    }
    CSrcWnd::closeEvent(event);
}
