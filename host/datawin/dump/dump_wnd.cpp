/*
 * Registers the dump window's classes and menu at program start, builds that menu and fills in the
 * frame's title and tool bar data. Menu commands hold no window of their own: they look up the
 * current dump view when they are chosen, and each popup asks that view for its items' states just
 * before it shows. One menu can therefore serve all the frames.
 */
#include "host/datawin/dump/dump_wnd.h"

#include "host/datawin/dump/dump_layout.h"
#include "host/datawin/dump/dump_view.h"
#include "host/frame/templates/built_in_windows.h"
#include "host/frame/views/window_menus.h"

#include <QAction>
#include <QMenu>

namespace dump_cmd = qel::host::dump_command;

namespace {
// The dump window's command makes its windows of these classes.
const qel::host::BuiltInWindowRegistration dumpWindowRegistration{
    {41254, 105, &CDumpWnd::staticMetaObject, &CDumpView::staticMetaObject}};
// Passes the function and not a menu, since a QMenu is a widget and cannot be made before the
// QApplication exists.
const qel::host::WindowMenuRegistration dumpMenuRegistration{122, &CDumpWnd::WindowMenu};

struct DumpMenuItem {
    std::uint32_t id;  // 0: a separator
    const char* text;
};

// Before a popup shows, its items take the active view's states.
void followDumpView(QMenu* popup) {
    // The popup is also the connection's context, so the connection ends with it. Without a
    // current view its commands are all disabled and unchecked.
    QObject::connect(popup, &QMenu::aboutToShow, popup, [popup] {
        CDumpView* view = CDumpView::Current();
        for (QAction* action : popup->actions()) {
            // Separators and submenu entries carry no command id to ask the view about.
            if (action->isSeparator() || action->menu()) continue;
            const auto id = action->data().toUInt();
            const CDumpView::CommandState state = view ? view->UpdateCommand(id) : CDumpView::CommandState{false, false, {}};
            action->setEnabled(state.enabled);
            // Checkable only while checked, so an item that is off is shown as a plain one.
            action->setCheckable(state.checked);
            action->setChecked(state.checked);
            if (!state.text.isEmpty() || id == dump_cmd::kWord || id == dump_cmd::kLword)
                action->setText(state.text.isEmpty() ? action->text() : state.text);
        }
    });
}

// The id stored as the action's data is what followDumpView reads back. The handler copies the id
// because the item list is a temporary that is gone once the menu is built.
void addDumpItems(QMenu* menu, const std::vector<DumpMenuItem>& items) {
    for (const DumpMenuItem& item : items) {
        if (item.id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromLatin1(item.text));
        action->setData(item.id);
        QObject::connect(action, &QAction::triggered, action, [id = item.id] {
            if (CDumpView* view = CDumpView::Current()) view->OnCommand(id);
        });
    }
}

}  // namespace

QMenu* CDumpWnd::WindowMenu() {
    // The static's initialiser runs at the first call only; later calls return the same menu.
    static QMenu* menu = [] {
        auto* bar = new QMenu;
        QMenu* option = bar->addMenu(QStringLiteral("&Option"));
        // May be connected while the popup is still empty, because the actions are listed anew
        // each time it is about to show.
        followDumpView(option);
        addDumpItems(option, {{dump_cmd::kFont, "&Font..."}, {0, nullptr}, {dump_cmd::kScrollArea, "&Scroll Area..."},
                          {dump_cmd::kAddress, "&Address..."}, {0, nullptr}});
        QMenu* view = option->addMenu(QStringLiteral("&View"));
        QMenu* radix = view->addMenu(QStringLiteral("Radi&x"));
        followDumpView(radix);
        addDumpItems(radix, {{dump_cmd::kDec, "&Dec"}, {dump_cmd::kHex, "&Hex"}});
        QMenu* length = view->addMenu(QStringLiteral("&Data Length"));
        followDumpView(length);
        addDumpItems(length, {{dump_cmd::kByte, "&Byte"}, {dump_cmd::kWord, "&Word"}, {dump_cmd::kLword, "&Lword"}});
        followDumpView(view);
        addDumpItems(view, {{0, nullptr}, {dump_cmd::kAscii, "&ASCII"}, {dump_cmd::kSjis, "&SJIS"}, {dump_cmd::kJis, "&JIS"}});
        option->addSeparator();
        addDumpItems(option, {{dump_cmd::kSet, "&Set..."}, {dump_cmd::kFill, "&Fill..."}, {dump_cmd::kMove, "&Move..."}, {0, nullptr},
                          {dump_cmd::kRefresh, "&Refresh"}, {dump_cmd::kCache, "&Cache On"}});
        return bar;
    }();
    return menu;
}

CDumpWnd::CDumpWnd(QWidget* parent) : CVqbCoreWnd(parent) {
    m_strWndName = QStringLiteral("DumpWindow");
    m_strTitle = QString::fromLatin1(kTitle);
    m_pWindowMenu = WindowMenu();
    m_DefaultButtons = {dump_cmd::kDec, dump_cmd::kHex, 0, dump_cmd::kAscii, dump_cmd::kSjis, dump_cmd::kJis, 0, dump_cmd::kRefresh, 0, dump_cmd::kCache};
    // The zero entries count too, which makes ten here, while the texts below cover only the seven
    // commands.
    m_nDefaultButtonCount = static_cast<int>(m_DefaultButtons.size());
    m_ButtonTexts = {{dump_cmd::kDec, "DEC"},   {dump_cmd::kHex, "HEX"},         {dump_cmd::kAscii, "ASCII"}, {dump_cmd::kSjis, "SJIS"},
                     {dump_cmd::kJis, "JIS"},   {dump_cmd::kRefresh, "Refresh"}, {dump_cmd::kCache, "Cache"}};
    m_nImageHeight = 16;
    m_nImageWidth = 16;
    m_dwHelpTopic = 1050;
}

void CDumpWnd::ConnectView(CDumpView* view) { qel::host::followToolButtons(this, view, dump_cmd::kDec, dump_cmd::kCache); }
