/*
 * Builds the one menu that the memory windows share and sets up each window's title, buttons and
 * help topic. Menu items carry their command number as action data and look up the current
 * CMemwinCoreView when triggered, so no item belongs to a particular window. Enabled state, ticks
 * and texts are fetched from that view each time a popup is about to show. The register items
 * depend on the target, so AddRegisterItems puts them in later, once a model is at hand.
 */
#include "host/datawin/memory/mem_wnd.h"

#include "host/datawin/memory/memory_view_model.h"
#include "host/datawin/memory/memwin_core_view.h"
#include "host/frame/templates/built_in_windows.h"
#include "host/frame/views/window_menus.h"

#include <QAction>
#include <QMenu>

namespace mem_cmd = qel::host::memory_command;

namespace {
// The memory window's command makes its windows of these classes.
const qel::host::BuiltInWindowRegistration memoryWindowRegistration{
    {41253, 113, &CMemWnd::staticMetaObject, &CMemwinCoreView::staticMetaObject}};
// Hands over the function and not a menu: this object is made during static initialisation, before
// a QMenu can be created.
const qel::host::WindowMenuRegistration memoryMenuRegistration{307, &CMemWnd::WindowMenu};

struct MemoryMenuItem {
    std::uint32_t id;  // 0: a separator
    const char* text;
};

constexpr const char* kFollowDialogText = "Followed Stack &Pointer...";

// Each popup needs its own call, because aboutToShow is sent by the menu that opens and not by its
// parent.
void followMemoryView(QMenu* popup) {
    QObject::connect(popup, &QMenu::aboutToShow, popup, [popup] {
        CMemwinCoreView* view = CMemwinCoreView::Current();
        for (QAction* action : popup->actions()) {
            // Separators and submenus carry no command number to ask the view about.
            if (action->isSeparator() || action->menu()) continue;
            const auto id = action->data().toUInt();
            // Without a current view the items are greyed and unticked.
            const auto state = view ? view->UpdateCommand(id) : CMemwinCoreView::CommandState{false, false, {}};
            action->setEnabled(state.enabled);
            // An item is checkable only while ticked, so a click on an unticked one does not tick
            // it by itself; the view decides at the next opening.
            action->setCheckable(state.checked);
            action->setChecked(state.checked);
            if (!state.text.isEmpty()) action->setText(state.text);
            // Comes after the general text, so that the followed register's name is what stays on
            // this item.
            if (id == mem_cmd::kFollowDialog && view) action->setText(CMemWnd::FollowDialogText(view->Model()));
        }
    });
}

QAction* addMemoryItem(QMenu* menu, const MemoryMenuItem& item) {
    if (item.id == 0) return menu->addSeparator();
    QAction* action = menu->addAction(QString::fromLatin1(item.text));
    action->setData(item.id);
    // The view is looked up at the click, not when the item is made, since the menu outlives
    // single views and serves them all.
    QObject::connect(action, &QAction::triggered, action, [id = item.id] {
        if (CMemwinCoreView* view = CMemwinCoreView::Current()) view->OnCommand(id);
    });
    return action;
}

QMenu* memoryViewPopup() {
    // Relies on "&Option" being the bar's first menu and on the exact text "&View"; a change to
    // either in WindowMenu must be made here too, or AddRegisterItems quietly adds nothing.
    QMenu* option = CMemWnd::WindowMenu()->actions().front()->menu();
    for (QAction* action : option->actions())
        if (action->menu() && action->text() == QStringLiteral("&View")) return action->menu();
    return nullptr;
}

}  // namespace

QMenu* CMemWnd::WindowMenu() {
    // Built on the first call and kept for the rest of the run; later calls return the same menu
    // with any register items already added.
    static QMenu* menu = [] {
        auto* bar = new QMenu;
        QMenu* option = bar->addMenu(QStringLiteral("&Option"));
        followMemoryView(option);
        for (const MemoryMenuItem& item : std::initializer_list<MemoryMenuItem>{
                 {mem_cmd::kFont, "&Font..."}, {0, nullptr}, {mem_cmd::kScrollArea, "S&croll Area..."}, {mem_cmd::kAddress, "&Address..."},
                 {0, nullptr}})
            addMemoryItem(option, item);
        QMenu* view = option->addMenu(QStringLiteral("&View"));
        followMemoryView(view);
        QMenu* radix = view->addMenu(QStringLiteral("Radi&x"));
        followMemoryView(radix);
        for (const MemoryMenuItem& item : std::initializer_list<MemoryMenuItem>{{mem_cmd::kBin, "&Bin"}, {mem_cmd::kDec, "&Dec"}, {mem_cmd::kHex, "&Hex"},
                                                                    {mem_cmd::kAscii, "&ASCII"}, {mem_cmd::kSjis, "&SJIS"}, {mem_cmd::kJis, "&JIS"}})
            addMemoryItem(radix, item);
        QMenu* length = view->addMenu(QStringLiteral("&Data Length"));
        followMemoryView(length);
        for (const MemoryMenuItem& item : std::initializer_list<MemoryMenuItem>{{mem_cmd::kByte, "&Byte"}, {mem_cmd::kWord, "&Word"}, {mem_cmd::kLword, "&Lword"}})
            addMemoryItem(length, item);
        // AddRegisterItems places the registers above this separator, which then parts them from
        // the dialog's item.
        view->addSeparator();
        addMemoryItem(view, {mem_cmd::kFollowDialog, kFollowDialogText});
        for (const MemoryMenuItem& item : std::initializer_list<MemoryMenuItem>{{0, nullptr}, {mem_cmd::kSet, "&Set..."}, {mem_cmd::kFill, "&Fill..."},
                                                                    {mem_cmd::kMove, "&Move..."}, {0, nullptr}, {mem_cmd::kRefresh, "&Refresh"},
                                                                    {mem_cmd::kCache, "&Cache On"}})
            addMemoryItem(option, item);
        return bar;
    }();
    return menu;
}

void CMemWnd::AddRegisterItems(const qel::host::MemoryViewModel& model) {
    QMenu* view = memoryViewPopup();
    if (!view) return;
    for (int row = 0; row < model.registerRows(); ++row) {
        const std::uint32_t id = mem_cmd::kFollowFirst + static_cast<std::uint32_t>(row);
        bool present = false;
        // Makes repeated calls harmless: a row whose number is already in the menu is left as it
        // is, text included.
        for (QAction* action : view->actions()) present = present || (!action->menu() && action->data().toUInt() == id);
        if (present) continue;
        const QList<QAction*> actions = view->actions();
        // The two submenus, radix and length, take positions 0 and 1, so row 0 goes to position 2
        // and row 1 to position 3, each time pushing the separator down. An item added ahead of
        // the submenus' end would need another offset.
        QAction* before = row + 2 < actions.size() ? actions[row + 2] : nullptr;
        QAction* action = new QAction(QString::fromStdString(model.registerMenuText(row)), view);
        action->setData(id);
        QObject::connect(action, &QAction::triggered, action, [id] {
            if (CMemwinCoreView* current = CMemwinCoreView::Current()) current->OnCommand(id);
        });
        view->insertAction(before, action);
    }
}

QString CMemWnd::FollowDialogText(const qel::host::MemoryViewModel& model) {
    QString text = QString::fromLatin1(kFollowDialogText);
    // While following, the register name is appended in brackets, such as "[SP]" for a register
    // named SP.
    if (model.following()) text += QStringLiteral("[%1]").arg(QString::fromStdString(model.registerName(model.followRow())));
    return text;
}

CMemWnd::CMemWnd(QWidget* parent) : CVqbCoreWnd(parent) {
    m_strWndName = QStringLiteral("MemoryWindow");
    m_strTitle = QString::fromLatin1(kTitle);
    m_pWindowMenu = WindowMenu();
    m_DefaultButtons = {mem_cmd::kBin, mem_cmd::kDec, mem_cmd::kHex, mem_cmd::kAscii, mem_cmd::kSjis, mem_cmd::kJis, 0, mem_cmd::kRefresh, 0, mem_cmd::kCache};
    // The count includes the 0 entries, which have no text in m_ButtonTexts.
    m_nDefaultButtonCount = static_cast<int>(m_DefaultButtons.size());
    m_ButtonTexts = {{mem_cmd::kBin, "BIN"},    {mem_cmd::kDec, "DEC"},   {mem_cmd::kHex, "HEX"},         {mem_cmd::kAscii, "ASCII"},
                     {mem_cmd::kSjis, "SJIS"},  {mem_cmd::kJis, "JIS"},   {mem_cmd::kRefresh, "Refresh"}, {mem_cmd::kCache, "Cache"}};
    m_nImageHeight = 16;
    m_nImageWidth = 16;
    m_dwHelpTopic = 1040;
}

void CMemWnd::ConnectView(CMemwinCoreView* view) { qel::host::followToolButtons(this, view, mem_cmd::kDec, mem_cmd::kCache); }
