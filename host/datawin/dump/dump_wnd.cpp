#include "host/datawin/dump/dump_wnd.h"

#include "host/datawin/dump/dump_layout.h"
#include "host/datawin/dump/dump_view.h"
#include "host/frame/templates/built_in_windows.h"
#include "host/frame/views/window_menus.h"

#include <QAction>
#include <QMenu>

namespace c = qel::host::dump_command;

namespace {
// The dump window's command makes its windows of these classes.
const qel::host::BuiltInWindowRegistration registration{
    {41254, 105, &CDumpWnd::staticMetaObject, &CDumpView::staticMetaObject}};
const qel::host::WindowMenuRegistration menuRegistration{122, &CDumpWnd::WindowMenu};

struct MenuItem {
    std::uint32_t id;  // 0: a separator
    const char* text;
};

// Before a popup shows, its items take the active view's states.
void followView(QMenu* popup) {
    QObject::connect(popup, &QMenu::aboutToShow, popup, [popup] {
        CDumpView* view = CDumpView::Current();
        for (QAction* action : popup->actions()) {
            if (action->isSeparator() || action->menu()) continue;
            const auto id = action->data().toUInt();
            const CDumpView::CommandState state = view ? view->UpdateCommand(id) : CDumpView::CommandState{false, false, {}};
            action->setEnabled(state.enabled);
            action->setCheckable(state.checked);
            action->setChecked(state.checked);
            if (!state.text.isEmpty() || id == c::kWord || id == c::kLword)
                action->setText(state.text.isEmpty() ? action->text() : state.text);
        }
    });
}

void addItems(QMenu* menu, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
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
    static QMenu* menu = [] {
        auto* bar = new QMenu;
        QMenu* option = bar->addMenu(QStringLiteral("&Option"));
        followView(option);
        addItems(option, {{c::kFont, "&Font..."}, {0, nullptr}, {c::kScrollArea, "&Scroll Area..."},
                          {c::kAddress, "&Address..."}, {0, nullptr}});
        QMenu* view = option->addMenu(QStringLiteral("&View"));
        QMenu* radix = view->addMenu(QStringLiteral("Radi&x"));
        followView(radix);
        addItems(radix, {{c::kDec, "&Dec"}, {c::kHex, "&Hex"}});
        QMenu* length = view->addMenu(QStringLiteral("&Data Length"));
        followView(length);
        addItems(length, {{c::kByte, "&Byte"}, {c::kWord, "&Word"}, {c::kLword, "&Lword"}});
        followView(view);
        addItems(view, {{0, nullptr}, {c::kAscii, "&ASCII"}, {c::kSjis, "&SJIS"}, {c::kJis, "&JIS"}});
        option->addSeparator();
        addItems(option, {{c::kSet, "&Set..."}, {c::kFill, "&Fill..."}, {c::kMove, "&Move..."}, {0, nullptr},
                          {c::kRefresh, "&Refresh"}, {c::kCache, "&Cache On"}});
        return bar;
    }();
    return menu;
}

CDumpWnd::CDumpWnd(QWidget* parent) : CVqbCoreWnd(parent) {
    m_strWndName = QStringLiteral("DumpWindow");
    m_strTitle = QString::fromLatin1(kTitle);
    m_pWindowMenu = WindowMenu();
    m_DefaultButtons = {c::kDec, c::kHex, 0, c::kAscii, c::kSjis, c::kJis, 0, c::kRefresh, 0, c::kCache};
    m_nDefaultButtonCount = static_cast<int>(m_DefaultButtons.size());
    m_ButtonTexts = {{c::kDec, "DEC"},   {c::kHex, "HEX"},         {c::kAscii, "ASCII"}, {c::kSjis, "SJIS"},
                     {c::kJis, "JIS"},   {c::kRefresh, "Refresh"}, {c::kCache, "Cache"}};
    m_nImageHeight = 16;
    m_nImageWidth = 16;
    m_dwHelpTopic = 1050;
}

void CDumpWnd::ConnectView(CDumpView* view) { qel::host::followToolButtons(this, view, c::kDec, c::kCache); }
