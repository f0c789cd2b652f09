/*
 * Builds the watch window's menu and tool bar and turns their clicks into command numbers for the
 * current CWatchView. The number stored in an action's data ties everything together: it is sent
 * on a click, used to ask the view's model for the enabled and checked states, and compared when
 * items are trimmed. Menu items refresh their states just before a popup opens, while tool bar
 * buttons refresh when the view signals a change. The menu is one static object shared by the
 * frames, so trimming it affects them all.
 */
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

namespace watch_cmd = qel::host::asm_watch_command;

namespace {
// The ASM watch window's command makes its windows of these classes.
const qel::host::BuiltInWindowRegistration asmWatchWindowRegistration{
    {41256, 103, &CWatchWnd::staticMetaObject, &CWatchView::staticMetaObject}};
// Carries the same 103 as the window entry above. It stores the function's address rather than a
// menu, because static objects are set up before the application object exists and a QMenu can't
// be made that early.
const qel::host::WindowMenuRegistration asmWatchMenuRegistration{103, &CWatchWnd::WindowMenu};
}  // namespace

namespace {

struct AsmWatchMenuItem {
    std::uint32_t id;  // 0: a separator
    const char* text;
    const char* prompt;  // status text, then the tool tip after the line break
};

// A null text stands for a separator in the option menu itself; an item id of 0 is a separator
// inside a popup.
struct AsmWatchPopup {
    const char* text;
    std::vector<AsmWatchMenuItem> items;
};

// The prompt is split at its line break: "Add watch point\nAdd" gives the status tip "Add watch
// point" and the tool tip "Add". value() returns an empty string if a part is missing, so a prompt
// without a break is accepted.
QAction* addAsmWatchItem(QMenu* menu, const AsmWatchMenuItem& item) {
    if (item.id == 0) return menu->addSeparator();
    QAction* action = menu->addAction(QString::fromLatin1(item.text));
    action->setData(item.id);
    const QStringList prompt = QString::fromLatin1(item.prompt).split('\n');
    action->setStatusTip(prompt.value(0));
    action->setToolTip(prompt.value(1));
    QObject::connect(action, &QAction::triggered, action, [id = item.id] {
        // The view is looked up at the click, not captured, because the menu outlives the views.
        // Without a view the click does nothing.
        if (CWatchView* view = CWatchView::Current()) view->OnCommand(id);
    });
    return action;
}

// Before a popup shows, its items take the view's states.
void followAsmWatchView(QMenu* popup) {
    // Each popup needs its own connection, since the handler goes through the direct actions of
    // that one popup. With no current view the items are disabled and the checkable ones
    // unchecked.
    QObject::connect(popup, &QMenu::aboutToShow, popup, [popup] {
        CWatchView* view = CWatchView::Current();
        for (QAction* action : popup->actions()) {
            // Entries that open a submenu carry no command number, so asking the model about them
            // would be meaningless; they keep their state.
            if (action->isSeparator() || action->menu()) continue;
            const auto id = action->data().toUInt();
            action->setEnabled(view && view->Model().enabled(id));
            const bool asmWatchCheckable = id == watch_cmd::kBin || id == watch_cmd::kDec || id == watch_cmd::kHex || id == watch_cmd::kAddressArea ||
                                   id == watch_cmd::kSizeArea;
            // This has to come before setChecked, which has no effect on an action that is not
            // checkable.
            action->setCheckable(asmWatchCheckable);
            if (asmWatchCheckable) action->setChecked(view && view->Model().checked(id));
        }
    });
}

}  // namespace

QMenu* CWatchWnd::WindowMenu() {
    // The static initialiser runs on the first call, and later calls return the same pointer. The
    // menu has no parent, so no frame deletes it when it closes.
    static QMenu* menu = [] {
        auto* bar = new QMenu;
        QMenu* option = bar->addMenu(QStringLiteral("&Option"));
        followAsmWatchView(option);
        addAsmWatchItem(option, {watch_cmd::kFont, "&Font...", "Change display font\nFont"});
        option->addSeparator();
        // The table's order is the order on screen, below Font and its separator.
        const std::vector<AsmWatchPopup> popups{
            {"&Watch",
             {{watch_cmd::kAdd, "&Add...", "Add watch point\nAdd"},
              {watch_cmd::kBitAdd, "&Bitadd...", "Add bit-lebel watch point\nBitAdd"},
              {watch_cmd::kSet, "&Set...", "Set new data to selected watch point\nSet"},
              {watch_cmd::kDelete, "&Del", "Delete selected watch point\nDelete"},
              {watch_cmd::kDeleteAll, "De&l All...", "Delete all watch points\nDelete All"},
              {watch_cmd::kRefresh, "&Refresh", "Refresh memory data\nRefresh"}}},
            {"Radi&x",
             {{watch_cmd::kRadixToggle, "Radix", "Change radix (toggle)\nRadix"},
              {watch_cmd::kBin, "&Bin", "Display in Binary\nBIN"},
              {watch_cmd::kDec, "&Dec", "Display in Decimal\nDEC"},
              {watch_cmd::kHex, "&Hex", "Display in Hexadecimal\nHEX"}}},
            {"&Layout",
             {{watch_cmd::kAddressArea, "&Address Area", "Show/Hide address area\nAddress Area"},
              {watch_cmd::kSizeArea, "&Size Area", "Show/Hide data size area\nShow Size"}}},
            {nullptr, {}},
            {"&RAM Monitor",
             {{watch_cmd::kRamMonitorArea, "&RAM Monitor Area...", "Set RAM Monitor base address\nBase"},
              {watch_cmd::kColour, "&Color...", "Change RAM Monitor attribute color\nColor"},
              {watch_cmd::kSampling, "&Sampling Period...", "Set RAM Monitor sampring period\nSampling"},
              {watch_cmd::kClear, "C&lear", "Clear\nClear"}}},
            {nullptr, {}},
            {"F&ile",
             {{watch_cmd::kSave, "&Save...", "Save watch points information\nSave"},
              {watch_cmd::kLoad, "&Load...", "Load watch points information\nLoad"}}},
        };
        for (const auto& popup : popups) {
            if (!popup.text) {
                option->addSeparator();
                continue;
            }
            QMenu* sub = option->addMenu(QString::fromLatin1(popup.text));
            followAsmWatchView(sub);
            for (const auto& item : popup.items) addAsmWatchItem(sub, item);
        }
        return bar;
    }();
    return menu;
}

// The menu is fetched here, so the first frame made also builds it unless something asked for it
// earlier. The button count includes the two 0 entries, giving 10 for eight commands.
CWatchWnd::CWatchWnd(QWidget* parent) : CVqbCoreWnd(parent) {
    m_strWndName = QStringLiteral("WatchWindow");
    m_strTitle = QStringLiteral("ASM Watch Window");
    m_pWindowMenu = WindowMenu();
    m_DefaultButtons = {watch_cmd::kAdd, watch_cmd::kBitAdd, 0, watch_cmd::kSet, watch_cmd::kDelete, watch_cmd::kDeleteAll, 0, watch_cmd::kHex, watch_cmd::kDec, watch_cmd::kBin};
    m_nDefaultButtonCount = static_cast<int>(m_DefaultButtons.size());
    // These labels match the tool tip halves of the menu prompts, for example "Base" for the RAM
    // monitor area; a changed label needs changing in both places. The radix toggle has no entry.
    m_ButtonTexts = {{watch_cmd::kAdd, "Add"},         {watch_cmd::kBitAdd, "BitAdd"},       {watch_cmd::kSet, "Set"},
                     {watch_cmd::kDelete, "Delete"},   {watch_cmd::kDeleteAll, "Delete All"}, {watch_cmd::kHex, "HEX"},
                     {watch_cmd::kDec, "DEC"},         {watch_cmd::kBin, "BIN"},             {watch_cmd::kFont, "Font"},
                     {watch_cmd::kAddressArea, "Address Area"}, {watch_cmd::kSizeArea, "Show Size"},
                     {watch_cmd::kRamMonitorArea, "Base"}, {watch_cmd::kColour, "Color"}, {watch_cmd::kClear, "Clear"},
                     {watch_cmd::kSampling, "Sampling"}, {watch_cmd::kSave, "Save"}, {watch_cmd::kLoad, "Load"},
                     {watch_cmd::kRefresh, "Refresh"}};
    m_nImageHeight = 16;
    m_nImageWidth = 16;
    m_dwHelpTopic = 1070;
}

// Call it once per frame: a second call would connect the same buttons again, and one click would
// then run its command twice.
void CWatchWnd::ConnectToolBar() {
    std::vector<QAction*> buttons;
    for (QAction* action : findChildren<QAction*>()) {
        const auto id = action->data().toUInt();
        // Picks the command buttons by number, both ends included. An action without data reads as
        // 0 and is passed over.
        if (id < 42000 || id > 42809) continue;
        buttons.push_back(action);
        connect(action, &QAction::triggered, this, [id] {
            if (CWatchView* view = CWatchView::Current()) view->OnCommand(id);
        });
    }
    auto* view = qobject_cast<CWatchView*>(View());
    // Without a view the clicks stay connected, but the buttons follow no states.
    if (!view) return;
    // The buttons show the commands' states as the menu items do.
    auto follow = [view, buttons] {
        for (QAction* action : buttons) {
            const auto id = action->data().toUInt();
            action->setEnabled(view->Model().enabled(id));
            if (id == watch_cmd::kBin || id == watch_cmd::kDec || id == watch_cmd::kHex || id == watch_cmd::kAddressArea || id == watch_cmd::kSizeArea) {
                action->setCheckable(true);
                action->setChecked(view->Model().checked(id));
            }
        }
    };
    // With this frame as the context object, the connection ends when the frame is destroyed, and
    // the captured button pointers are not used after that. The direct call below sets the first
    // states, because the signal reports later changes.
    connect(view, &CWatchView::CommandStatesChanged, this, follow);
    follow();
}

// Works on the shared menu, so a removed item is gone from the frames' menus for the rest of the
// program. Calling it again is harmless, as the items are no longer found.
void CWatchWnd::TrimWindowMenu() {
    QMenu* option = nullptr;
    for (QAction* action : WindowMenu()->actions())
        if (action->menu()) option = action->menu();
    if (!option) return;
    const qel::host::WatchTarget target(qel::host::coreFunctions());
    // An id paired with false is taken out. The radix toggle is always removed, the RAM monitor
    // items when the target answers 0 for their service.
    const std::pair<std::uint32_t, bool> kept[] = {
        {watch_cmd::kRadixToggle, false},
        {watch_cmd::kRamMonitorArea, target.serviceInfo(qel::host::kServiceRamMonitorArea) != 0},
        {watch_cmd::kColour, target.serviceInfo(qel::host::kServiceRamMonitorColour) != 0},
        {watch_cmd::kClear, target.serviceInfo(qel::host::kServiceRamMonitorClear) != 0},
    };
    for (QAction* popup : option->actions()) {
        if (!popup->menu()) continue;
        // actions() returns a list of its own, so removing from the menu does not disturb the
        // loop. removeAction takes the item out without deleting the action.
        for (QAction* item : popup->menu()->actions())
            for (const auto& [id, keep] : kept)
                if (!keep && item->data().toUInt() == id) popup->menu()->removeAction(item);
    }
}
