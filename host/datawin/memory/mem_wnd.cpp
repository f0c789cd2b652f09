#include "host/datawin/memory/mem_wnd.h"

#include "host/datawin/memory/memory_view_model.h"
#include "host/datawin/memory/memwin_core_view.h"
#include "host/frame/templates/built_in_windows.h"
#include "host/frame/views/window_menus.h"

#include <QAction>
#include <QMenu>

namespace c = qel::host::memory_command;

namespace {
// The memory window's command makes its windows of these classes.
const qel::host::BuiltInWindowRegistration registration{
    {41253, 113, &CMemWnd::staticMetaObject, &CMemwinCoreView::staticMetaObject}};
const qel::host::WindowMenuRegistration menuRegistration{307, &CMemWnd::WindowMenu};

struct MenuItem {
    std::uint32_t id;  // 0: a separator
    const char* text;
};

constexpr const char* kFollowDialogText = "Followed Stack &Pointer...";

void followView(QMenu* popup) {
    QObject::connect(popup, &QMenu::aboutToShow, popup, [popup] {
        CMemwinCoreView* view = CMemwinCoreView::Current();
        for (QAction* action : popup->actions()) {
            if (action->isSeparator() || action->menu()) continue;
            const auto id = action->data().toUInt();
            const auto state = view ? view->UpdateCommand(id) : CMemwinCoreView::CommandState{false, false, {}};
            action->setEnabled(state.enabled);
            action->setCheckable(state.checked);
            action->setChecked(state.checked);
            if (!state.text.isEmpty()) action->setText(state.text);
            if (id == c::kFollowDialog && view) action->setText(CMemWnd::FollowDialogText(view->Model()));
        }
    });
}

QAction* addItem(QMenu* menu, const MenuItem& item) {
    if (item.id == 0) return menu->addSeparator();
    QAction* action = menu->addAction(QString::fromLatin1(item.text));
    action->setData(item.id);
    QObject::connect(action, &QAction::triggered, action, [id = item.id] {
        if (CMemwinCoreView* view = CMemwinCoreView::Current()) view->OnCommand(id);
    });
    return action;
}

QMenu* viewPopup() {
    QMenu* option = CMemWnd::WindowMenu()->actions().front()->menu();
    for (QAction* action : option->actions())
        if (action->menu() && action->text() == QStringLiteral("&View")) return action->menu();
    return nullptr;
}

}  // namespace

QMenu* CMemWnd::WindowMenu() {
    static QMenu* menu = [] {
        auto* bar = new QMenu;
        QMenu* option = bar->addMenu(QStringLiteral("&Option"));
        followView(option);
        for (const MenuItem& item : std::initializer_list<MenuItem>{
                 {c::kFont, "&Font..."}, {0, nullptr}, {c::kScrollArea, "S&croll Area..."}, {c::kAddress, "&Address..."},
                 {0, nullptr}})
            addItem(option, item);
        QMenu* view = option->addMenu(QStringLiteral("&View"));
        followView(view);
        QMenu* radix = view->addMenu(QStringLiteral("Radi&x"));
        followView(radix);
        for (const MenuItem& item : std::initializer_list<MenuItem>{{c::kBin, "&Bin"}, {c::kDec, "&Dec"}, {c::kHex, "&Hex"},
                                                                    {c::kAscii, "&ASCII"}, {c::kSjis, "&SJIS"}, {c::kJis, "&JIS"}})
            addItem(radix, item);
        QMenu* length = view->addMenu(QStringLiteral("&Data Length"));
        followView(length);
        for (const MenuItem& item : std::initializer_list<MenuItem>{{c::kByte, "&Byte"}, {c::kWord, "&Word"}, {c::kLword, "&Lword"}})
            addItem(length, item);
        view->addSeparator();
        addItem(view, {c::kFollowDialog, kFollowDialogText});
        for (const MenuItem& item : std::initializer_list<MenuItem>{{0, nullptr}, {c::kSet, "&Set..."}, {c::kFill, "&Fill..."},
                                                                    {c::kMove, "&Move..."}, {0, nullptr}, {c::kRefresh, "&Refresh"},
                                                                    {c::kCache, "&Cache On"}})
            addItem(option, item);
        return bar;
    }();
    return menu;
}

void CMemWnd::AddRegisterItems(const qel::host::MemoryViewModel& model) {
    QMenu* view = viewPopup();
    if (!view) return;
    for (int row = 0; row < model.registerRows(); ++row) {
        const std::uint32_t id = c::kFollowFirst + static_cast<std::uint32_t>(row);
        bool present = false;
        for (QAction* action : view->actions()) present = present || (!action->menu() && action->data().toUInt() == id);
        if (present) continue;
        const QList<QAction*> actions = view->actions();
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
    if (model.following()) text += QStringLiteral("[%1]").arg(QString::fromStdString(model.registerName(model.followRow())));
    return text;
}

CMemWnd::CMemWnd(QWidget* parent) : CVqbCoreWnd(parent) {
    m_strWndName = QStringLiteral("MemoryWindow");
    m_strTitle = QString::fromLatin1(kTitle);
    m_pWindowMenu = WindowMenu();
    m_DefaultButtons = {c::kBin, c::kDec, c::kHex, c::kAscii, c::kSjis, c::kJis, 0, c::kRefresh, 0, c::kCache};
    m_nDefaultButtonCount = static_cast<int>(m_DefaultButtons.size());
    m_ButtonTexts = {{c::kBin, "BIN"},    {c::kDec, "DEC"},   {c::kHex, "HEX"},         {c::kAscii, "ASCII"},
                     {c::kSjis, "SJIS"},  {c::kJis, "JIS"},   {c::kRefresh, "Refresh"}, {c::kCache, "Cache"}};
    m_nImageHeight = 16;
    m_nImageWidth = 16;
    m_dwHelpTopic = 1040;
}

void CMemWnd::ConnectView(CMemwinCoreView* view) { qel::host::followToolButtons(this, view, c::kDec, c::kCache); }
