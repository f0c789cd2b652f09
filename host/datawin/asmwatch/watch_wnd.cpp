#include "host/datawin/asmwatch/watch_wnd.h"

#include "host/datawin/asmwatch/asm_watch_model.h"
#include "host/datawin/asmwatch/watch_target.h"
#include "host/datawin/asmwatch/watch_view.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/templates/built_in_windows.h"
#include "host/frame/views/window_menus.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

namespace c = qel::host::asm_watch_command;

namespace {
// The ASM watch window's command makes its windows of these classes.
const qel::host::BuiltInWindowRegistration registration{
    {41256, 103, &CWatchWnd::staticMetaObject, &CWatchView::staticMetaObject}};
const qel::host::WindowMenuRegistration menuRegistration{103, &CWatchWnd::WindowMenu};
}  // namespace

namespace {

struct MenuItem {
    std::uint32_t id;  // 0: a separator
    const char* text;
    const char* prompt;  // status text, then the tool tip after the line break
};

struct Popup {
    const char* text;
    std::vector<MenuItem> items;
};

QAction* addItem(QMenu* menu, const MenuItem& item) {
    if (item.id == 0) return menu->addSeparator();
    QAction* action = menu->addAction(QString::fromLatin1(item.text));
    action->setData(item.id);
    const QStringList prompt = QString::fromLatin1(item.prompt).split('\n');
    action->setStatusTip(prompt.value(0));
    action->setToolTip(prompt.value(1));
    QObject::connect(action, &QAction::triggered, action, [id = item.id] {
        if (CWatchView* view = CWatchView::Current()) view->OnCommand(id);
    });
    return action;
}

// Before a popup shows, its items take the view's states.
void followView(QMenu* popup) {
    QObject::connect(popup, &QMenu::aboutToShow, popup, [popup] {
        CWatchView* view = CWatchView::Current();
        for (QAction* action : popup->actions()) {
            if (action->isSeparator() || action->menu()) continue;
            const auto id = action->data().toUInt();
            action->setEnabled(view && view->Model().enabled(id));
            const bool checkable = id == c::kBin || id == c::kDec || id == c::kHex || id == c::kAddressArea ||
                                   id == c::kSizeArea;
            action->setCheckable(checkable);
            if (checkable) action->setChecked(view && view->Model().checked(id));
        }
    });
}

}  // namespace

QMenu* CWatchWnd::WindowMenu() {
    static QMenu* menu = [] {
        auto* bar = new QMenu;
        QMenu* option = bar->addMenu(QStringLiteral("&Option"));
        followView(option);
        addItem(option, {c::kFont, "&Font...", "Change display font\nFont"});
        option->addSeparator();
        const std::vector<Popup> popups{
            {"&Watch",
             {{c::kAdd, "&Add...", "Add watch point\nAdd"},
              {c::kBitAdd, "&Bitadd...", "Add bit-lebel watch point\nBitAdd"},
              {c::kSet, "&Set...", "Set new data to selected watch point\nSet"},
              {c::kDelete, "&Del", "Delete selected watch point\nDelete"},
              {c::kDeleteAll, "De&l All...", "Delete all watch points\nDelete All"},
              {c::kRefresh, "&Refresh", "Refresh memory data\nRefresh"}}},
            {"Radi&x",
             {{c::kRadixToggle, "Radix", "Change radix (toggle)\nRadix"},
              {c::kBin, "&Bin", "Display in Binary\nBIN"},
              {c::kDec, "&Dec", "Display in Decimal\nDEC"},
              {c::kHex, "&Hex", "Display in Hexadecimal\nHEX"}}},
            {"&Layout",
             {{c::kAddressArea, "&Address Area", "Show/Hide address area\nAddress Area"},
              {c::kSizeArea, "&Size Area", "Show/Hide data size area\nShow Size"}}},
            {nullptr, {}},
            {"&RAM Monitor",
             {{c::kRamMonitorArea, "&RAM Monitor Area...", "Set RAM Monitor base address\nBase"},
              {c::kColour, "&Color...", "Change RAM Monitor attribute color\nColor"},
              {c::kSampling, "&Sampling Period...", "Set RAM Monitor sampring period\nSampling"},
              {c::kClear, "C&lear", "Clear\nClear"}}},
            {nullptr, {}},
            {"F&ile",
             {{c::kSave, "&Save...", "Save watch points information\nSave"},
              {c::kLoad, "&Load...", "Load watch points information\nLoad"}}},
        };
        for (const auto& popup : popups) {
            if (!popup.text) {
                option->addSeparator();
                continue;
            }
            QMenu* sub = option->addMenu(QString::fromLatin1(popup.text));
            followView(sub);
            for (const auto& item : popup.items) addItem(sub, item);
        }
        return bar;
    }();
    return menu;
}

CWatchWnd::CWatchWnd(QWidget* parent) : CVqbCoreWnd(parent) {
    m_strWndName = QStringLiteral("WatchWindow");
    m_strTitle = QStringLiteral("ASM Watch Window");
    m_pWindowMenu = WindowMenu();
    m_DefaultButtons = {c::kAdd, c::kBitAdd, 0, c::kSet, c::kDelete, c::kDeleteAll, 0, c::kHex, c::kDec, c::kBin};
    m_nDefaultButtonCount = static_cast<int>(m_DefaultButtons.size());
    m_ButtonTexts = {{c::kAdd, "Add"},         {c::kBitAdd, "BitAdd"},       {c::kSet, "Set"},
                     {c::kDelete, "Delete"},   {c::kDeleteAll, "Delete All"}, {c::kHex, "HEX"},
                     {c::kDec, "DEC"},         {c::kBin, "BIN"},             {c::kFont, "Font"},
                     {c::kAddressArea, "Address Area"}, {c::kSizeArea, "Show Size"},
                     {c::kRamMonitorArea, "Base"}, {c::kColour, "Color"}, {c::kClear, "Clear"},
                     {c::kSampling, "Sampling"}, {c::kSave, "Save"}, {c::kLoad, "Load"},
                     {c::kRefresh, "Refresh"}};
    m_nImageHeight = 16;
    m_nImageWidth = 16;
    m_dwHelpTopic = 1070;
}

void CWatchWnd::ConnectToolBar() {
    std::vector<QAction*> buttons;
    for (QAction* action : findChildren<QAction*>()) {
        const auto id = action->data().toUInt();
        if (id < 42000 || id > 42809) continue;
        buttons.push_back(action);
        connect(action, &QAction::triggered, this, [id] {
            if (CWatchView* view = CWatchView::Current()) view->OnCommand(id);
        });
    }
    auto* view = qobject_cast<CWatchView*>(View());
    if (!view) return;
    // The buttons show the commands' states as the menu items do.
    auto follow = [view, buttons] {
        for (QAction* action : buttons) {
            const auto id = action->data().toUInt();
            action->setEnabled(view->Model().enabled(id));
            if (id == c::kBin || id == c::kDec || id == c::kHex || id == c::kAddressArea || id == c::kSizeArea) {
                action->setCheckable(true);
                action->setChecked(view->Model().checked(id));
            }
        }
    };
    connect(view, &CWatchView::CommandStatesChanged, this, follow);
    follow();
}

void CWatchWnd::TrimWindowMenu() {
    QMenu* option = nullptr;
    for (QAction* action : WindowMenu()->actions())
        if (action->menu()) option = action->menu();
    if (!option) return;
    const qel::host::WatchTarget target(qel::host::coreFunctions());
    const std::pair<std::uint32_t, bool> kept[] = {
        {c::kRadixToggle, false},
        {c::kRamMonitorArea, target.serviceInfo(qel::host::kServiceRamMonitorArea) != 0},
        {c::kColour, target.serviceInfo(qel::host::kServiceRamMonitorColour) != 0},
        {c::kClear, target.serviceInfo(qel::host::kServiceRamMonitorClear) != 0},
    };
    for (QAction* popup : option->actions()) {
        if (!popup->menu()) continue;
        for (QAction* item : popup->menu()->actions())
            for (const auto& [id, keep] : kept)
                if (!keep && item->data().toUInt() == id) popup->menu()->removeAction(item);
    }
}
