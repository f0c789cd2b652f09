/*
 * Puts together the call stack window's frame and the menu that steers its view. Two registration
 * objects at namespace scope tie the window classes and the menu builder to the same number, 228.
 * The menu keeps no view of its own: a chosen entry goes to whichever view is current at that
 * moment, and the entries' enabled states are asked from that view each time the popup opens.
 */
#include "host/datawin/callstack/call_stack_wnd.h"

#include "host/datawin/callstack/call_stack_view.h"
#include "host/frame/templates/built_in_windows.h"
#include "host/frame/views/window_menus.h"

#include <QAction>
#include <QMenu>

namespace {
// The call stack window's command makes its windows of these classes.
const qel::host::BuiltInWindowRegistration callStackWindowRegistration{
    {41261, 228, &CCallStackWnd::staticMetaObject, &CCallStackView::staticMetaObject}};
const qel::host::WindowMenuRegistration callStackMenuRegistration{228, &CCallStackWnd::WindowMenu};
}  // namespace

QMenu* CCallStackWnd::WindowMenu() {
    // Built on the first call and shared by every later one, so each frame of this class points at
    // the same menu.
    static QMenu* menu = [] {
        auto* bar = new QMenu;
        QMenu* option = bar->addMenu(QStringLiteral("&Option"));
        const std::pair<std::uint32_t, const char*> items[] = {
            {CCallStackView::kCmdFont, "&Font..."},
            {CCallStackView::kCmdJump, "&Jump"},
            {CCallStackView::kCmdNewWindow, "&New window"},
        };
        for (const auto& [id, text] : items) {
            QAction* action = option->addAction(QString::fromLatin1(text));
            // The id is kept in the action's data so that the aboutToShow handler can ask the view
            // about each entry.
            action->setData(id);
            // The view is looked up when the entry is triggered because the menu outlives the
            // views; without a view the command is dropped.
            QObject::connect(action, &QAction::triggered, action, [id = id] {
                if (CCallStackView* view = CCallStackView::Current()) view->OnCommand(id);
            });
        }
        // Relies on the font entry being first in the table above; reordering the table would put
        // these texts on another command.
        option->actions().front()->setStatusTip(QStringLiteral("Change display font"));
        option->actions().front()->setToolTip(QStringLiteral("Font"));
        QObject::connect(option, &QMenu::aboutToShow, option, [option] {
            CCallStackView* view = CCallStackView::Current();
            for (QAction* action : option->actions())
                action->setEnabled(view && view->Enabled(action->data().toUInt()));
        });
        return bar;
    }();
    return menu;
}

CCallStackWnd::CCallStackWnd(QWidget* parent) : CVqbCoreWnd(parent) {
    m_strWndName = QStringLiteral("CallStackWindow");
    m_strTitle = QStringLiteral("Call Stack Window");
    m_pWindowMenu = WindowMenu();
    m_dwHelpTopic = 1140;
}
