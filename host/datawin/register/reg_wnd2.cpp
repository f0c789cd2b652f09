/*
 * Ties the register window to the host through two static registration objects and builds its
 * Option menu. The menu is made once, on the first call of WindowMenu, and is shared by all frames
 * of this class. Its actions hold only a command id and go to the view that Current() gives when
 * they are triggered. InsertModeItems extends the same menu once a view has loaded its definition
 * and knows the mode.
 */
#include "host/datawin/register/reg_wnd2.h"

#include "host/datawin/register/reg_win2_view.h"
#include "host/frame/templates/built_in_windows.h"
#include "host/frame/views/window_menus.h"

#include <QAction>
#include <QMenu>

#include <vector>

namespace {
// The register window's command makes its windows of these classes.
const qel::host::BuiltInWindowRegistration registerWindowRegistration{
    {41252, 255, &CRegWnd2::staticMetaObject, &CRegWin2View::staticMetaObject}};
const qel::host::WindowMenuRegistration registerMenuRegistration{255, &CRegWnd2::WindowMenu};
}  // namespace

namespace {
namespace reg_cmd = qel::host::register_command;

// The font and radix step commands carry no state, so they show no check mark. The view is looked
// up at the time of the click because the menu outlives the views.
QAction* makeRegisterItem(QMenu* option, std::uint32_t id, const char* text) {
    auto* action = new QAction(QString::fromLatin1(text), option);
    action->setData(id);
    action->setCheckable(id != reg_cmd::kFont && id != reg_cmd::kRadixStep);
    QObject::connect(action, &QAction::triggered, action, [id] {
        if (CRegWin2View* view = CRegWin2View::Current()) view->OnCommand(id);
    });
    return action;
}

QMenu* registerOptionPopup() {
    for (QAction* action : CRegWnd2::WindowMenu()->actions())
        if (action->menu()) return action->menu();
    return nullptr;
}
}  // namespace

QMenu* CRegWnd2::WindowMenu() {
    static QMenu* menu = [] {
        auto* bar = new QMenu;
        QMenu* option = bar->addMenu(QStringLiteral("&Option"));
        const std::pair<std::uint32_t, const char*> items[] = {
            {reg_cmd::kFont, "&Font..."},         {reg_cmd::kHideRadix, "Hide &Radix"}, {reg_cmd::kHideFlags, "Hide &FLAGs"},
            {reg_cmd::kRadixStep, "Radix"},       {reg_cmd::kHex, "&Hex"},              {reg_cmd::kDec, "&Dec"},
            {reg_cmd::kBin, "&Bin"},
        };
        for (const auto& [id, text] : items) option->addAction(makeRegisterItem(option, id, text));
        // The marks depend on the selected row and the model's state, so they are worked out each
        // time the menu opens. Without a current view all entries are disabled and unchecked.
        QObject::connect(option, &QMenu::aboutToShow, option, [option] {
            CRegWin2View* view = CRegWin2View::Current();
            for (QAction* action : option->actions()) {
                if (action->isSeparator()) continue;
                const std::uint32_t id = action->data().toUInt();
                action->setEnabled(view != nullptr);
                action->setChecked(view && view->Checked(id));
            }
        });
        return bar;
    }();
    return menu;
}

void CRegWnd2::InsertModeItems(int mode) {
    QMenu* option = registerOptionPopup();
    if (!option) return;
    const auto find = [option](std::uint32_t id) -> QAction* {
        for (QAction* action : option->actions())
            if (!action->isSeparator() && action->data().toUInt() == id) return action;
        return nullptr;
    };
    // Removed whatever the mode is; on later calls it is no longer found.
    if (QAction* step = find(reg_cmd::kRadixStep)) option->removeAction(step);
    std::vector<std::pair<std::uint32_t, const char*>> items;
    if (mode == 0 || mode == 1) items = {{reg_cmd::kBank0, "Bank&0"}, {reg_cmd::kBank1, "Bank&1"}};
    else if (mode == 4 || mode == 5) items = {{reg_cmd::kHideDpr, "Hide &DPR1-3"}};
    // The menu is shared, so a second window of the same mode finds the first entry already there
    // and adds nothing.
    if (items.empty() || find(items.front().first)) return;
    // Fetched once, before inserting. Each entry goes in front of this same action, which keeps
    // the order: modes 0 and 1 give Bank0, Bank1, a separator, then Font.
    QAction* top = option->actions().value(0);
    for (const auto& [id, text] : items) option->insertAction(top, makeRegisterItem(option, id, text));
    option->insertSeparator(top);
}

CRegWnd2::CRegWnd2(QWidget* parent) : CVqbCoreWnd(parent) {
    m_strWndName = QStringLiteral("RegisterWindow");
    m_strTitle = QStringLiteral("Register Window");
    m_pWindowMenu = WindowMenu();
    m_dwHelpTopic = 1030;
}
