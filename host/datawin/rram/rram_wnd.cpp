/*
 * Builds the RAM monitor window's "&Option" menu from one table of commands and keeps that menu
 * and the tool bar in step with the view. A command picked in either place goes through dispatch
 * to the CRramView, which carries it out and holds the state. The frame keeps no copy of that
 * state: it asks the view when a popup opens, after a command and on the main frame's update
 * passes. The constructor builds the full menu without a view; TrimMenu then needs a monitor to
 * ask, and ConnectToolBar needs the view and the tool bar's actions in place.
 */
#include "host/datawin/rram/rram_wnd.h"

#include "host/datawin/rram/rram_monitor.h"
#include "host/datawin/rram/rram_view.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/templates/built_in_windows.h"
#include "host/frame/views/window_menus.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

namespace rram_cmd = qel::host::rram_command;

namespace {
// The RAM monitor window's command makes its windows of these classes.
const qel::host::BuiltInWindowRegistration rramWindowRegistration{
    {41255, 240, &CRramWnd::staticMetaObject, &CRramView::staticMetaObject}};
// The core's kind query: 6 keeps its own section.
constexpr std::int32_t kTargetKindQuery = 1032;

struct RramMenuEntry {
    std::uint32_t id;  // 0: a separator
    // Null for a separator; empty for kWord and kLword, whose text followView takes from the
    // monitor each time their popup opens.
    const char* text;
};
struct RramPopup {
    const char* text;  // null: the items go straight into "&Option"
    std::vector<RramMenuEntry> items;
};

// The order here is the order on screen, so the groups with a null text place their items between
// the submenus: the area, sampling and colour items fall between "&Data Length" and "&Log". The
// list is built once and shared by the windows and the menu registration; what differs per window
// is changed on its QMenu, not here.
const std::vector<RramPopup>& rramMenuLayout() {
    static const std::vector<RramPopup> layout{
        {nullptr, {{rram_cmd::kFont, "&Font..."}, {rram_cmd::kAddress, "&Address..."}, {0, nullptr}}},
        {"&View",
         {{rram_cmd::kRefresh, "&Refresh"}, {rram_cmd::kClear, "&Clear"}, {rram_cmd::kCharacterColumn, "&Ascii"}, {0, nullptr},
          {rram_cmd::kAscii, "&ASCII"}, {rram_cmd::kSjis, "&SJIS"}, {rram_cmd::kJis, "&JIS"}}},
        {"Radi&x", {{rram_cmd::kRadixStep, "Radix"}, {rram_cmd::kDec, "&Dec"}, {rram_cmd::kHex, "&Hex"}}},
        {"&Data Length", {{rram_cmd::kLengthStep, "Length"}, {rram_cmd::kByte, "&Byte"}, {rram_cmd::kWord, ""}, {rram_cmd::kLword, ""}}},
        {nullptr,
         {{0, nullptr}, {rram_cmd::kArea, "&RAM Monitor Area..."}, {rram_cmd::kSampling, "&Sampling Period..."},
          {rram_cmd::kColour, "&Color..."}, {0, nullptr}}},
        {"&Log", {{rram_cmd::kLogOn, "O&n..."}, {rram_cmd::kLogOff, "&Off"}}},
    };
    return layout;
}

// Every command the kind's menu can hold; a window takes out what its
// target cannot do.
const qel::host::WindowMenuRegistration rramMenuRegistration{238, [] {
    std::vector<qel::host::WindowMenuCommand> commands;
    for (const RramPopup& popup : rramMenuLayout()) {
        for (const RramMenuEntry& item : popup.items) {
            // Separators have no command, and kWord and kLword have no fixed text to register, so
            // they are passed over.
            if (item.id != 0 && item.text && *item.text)
                commands.push_back({item.id, qel::host::cleanedMenuText(item.text)});
        }
    }
    return commands;
}};

// The range tests rely on the numeric order of the command ids: an id placed between kByte and
// kHex, or between kAscii and kJis, becomes checkable too.
bool rramCheckable(std::uint32_t id) {
    return (id >= rram_cmd::kByte && id <= rram_cmd::kHex) || (id >= rram_cmd::kAscii && id <= rram_cmd::kJis) ||
           id == rram_cmd::kCharacterColumn;
}
}  // namespace

CRramWnd::CRramWnd(QWidget* parent) : CVqbCoreWnd(parent) {
    const auto& core = qel::host::coreFunctions();
    // The pointer is tested first, so a core without this query gets the plain window name.
    const bool tqx = core.IN1_Get_service_info && core.IN1_Get_service_info(kTargetKindQuery) == 6;
    m_strWndName = tqx ? QStringLiteral("RramWindow TQX") : QStringLiteral("RramWindow");
    m_strTitle = QStringLiteral("RAM Monitor Window");
    m_dwHelpTopic = 1060;
    // The count set below includes the zeros: seven commands and three zeros make 10.
    m_DefaultButtons = {rram_cmd::kDec, rram_cmd::kHex, 0, rram_cmd::kAscii, rram_cmd::kSjis, rram_cmd::kJis, 0, rram_cmd::kArea, 0, rram_cmd::kClear};
    m_nDefaultButtonCount = static_cast<int>(m_DefaultButtons.size());
    m_ButtonTexts = {{rram_cmd::kDec, "Dec"},   {rram_cmd::kHex, "Hex"}, {rram_cmd::kAscii, "ASCII"},
                     {rram_cmd::kSjis, "SJIS"}, {rram_cmd::kJis, "JIS"}, {rram_cmd::kArea, "RAM Monitor Area"},
                     {rram_cmd::kClear, "Clear"}};
    m_nImageHeight = 16;
    m_nImageWidth = 16;

    // One menu per window: what the core cannot do is taken out of it.
    m_pWindowMenu = new QMenu(this);
    option_ = m_pWindowMenu->addMenu(QStringLiteral("&Option"));
    // Connecting before the items exist is fine, as the handler lists the popup's actions only
    // when it is about to show.
    followView(option_);
    for (const RramPopup& popup : rramMenuLayout()) {
        QMenu* into = option_;
        if (popup.text) {
            into = option_->addMenu(QString::fromLatin1(popup.text));
            followView(into);
        }
        for (const RramMenuEntry& item : popup.items) {
            if (item.id == 0) {
                into->addSeparator();
                continue;
            }
            QAction* action = into->addAction(QString::fromLatin1(item.text));
            action->setData(item.id);
            action->setCheckable(rramCheckable(item.id));
            connect(action, &QAction::triggered, this, [this, id = item.id] { dispatch(id); });
        }
    }
}

// Triggering a checkable action makes Qt flip its check mark, whatever the view decided. The tool
// bar is therefore set again from the view after the command; the menu catches up when it next
// opens.
void CRramWnd::dispatch(std::uint32_t id) {
    if (auto* view = qobject_cast<CRramView*>(View())) view->OnCommand(id);
    followToolBar();
}

void CRramWnd::followView(QMenu* popup) {
    connect(popup, &QMenu::aboutToShow, this, [this, popup] {
        auto* view = qobject_cast<CRramView*>(View());
        for (QAction* action : popup->actions()) {
            // Neither of these carries a command id; a submenu has its own followView connection.
            if (action->isSeparator() || action->menu()) continue;
            const auto id = action->data().toUInt();
            // Without a CRramView every command is shown disabled and unchecked.
            const auto state = view ? view->CommandState(id) : qel::host::RramMonitor::CommandState{false, false};
            if (view && (id == rram_cmd::kWord || id == rram_cmd::kLword))
                action->setText(QString::fromStdString(view->Monitor().LengthText(id)));
            action->setEnabled(state.enabled);
            if (action->isCheckable()) action->setChecked(state.checked);
        }
    });
}

// The first three commands stay only if the core answers their query with a nonzero value; the two
// stepping commands go in every case, though they remain registered for the kind.
void CRramWnd::TrimMenu(const qel::host::RramMonitor& monitor) {
    const std::pair<std::uint32_t, bool> kept[] = {
        {rram_cmd::kColour, monitor.Service(qel::host::kRramColourQuery) != 0},
        {rram_cmd::kArea, monitor.Service(qel::host::kRramAreaQuery) != 0},
        {rram_cmd::kClear, monitor.Service(qel::host::kRramClearQuery) != 0},
        {rram_cmd::kRadixStep, false},
        {rram_cmd::kLengthStep, false},
    };
    // actions() returns a list of its own, so removing from the menu does not disturb the loop.
    // Removing does not delete the action, which still belongs to the menu.
    const auto trim = [&kept](QMenu* menu) {
        for (QAction* action : menu->actions())
            for (const auto& [id, keep] : kept)
                if (!keep && !action->menu() && !action->isSeparator() && action->data().toUInt() == id)
                    menu->removeAction(action);
    };
    // The listed commands sit at two levels, kArea and kColour directly in "&Option" and the
    // others in submenus, so both are trimmed. The layout has no deeper level.
    trim(option_);
    for (QAction* action : option_->actions())
        if (action->menu()) trim(action->menu());
}

void CRramWnd::ConnectToolBar() {
    // A second call, once buttons were found, must do nothing: a repeated connection would run a
    // command twice for one click.
    if (!qobject_cast<CRramView*>(View()) || !toolButtons_.empty()) return;
    for (QAction* action : findChildren<QAction*>()) {
        const auto id = action->data().toUInt();
        // The buttons' actions are the frame's own; the menu's items are
        // connected already.
        if (id < rram_cmd::kFont || id > rram_cmd::kLogOff || action->parent() != this) continue;
        toolButtons_.push_back(action);
        action->setCheckable(rramCheckable(id));
        connect(action, &QAction::triggered, this, [this, id] { dispatch(id); });
    }
    followToolBar();
    // Asked again on every update pass, as the main tool bar is.
    if (auto* main = qobject_cast<qel::host::CMainFrame*>(window()))
        connect(main, &qel::host::CMainFrame::commandsUpdating, this, &CRramWnd::followToolBar);
}

void CRramWnd::followToolBar() {
    auto* view = qobject_cast<CRramView*>(View());
    if (!view) return;
    // setChecked emits toggled but not triggered, so showing the state here never runs a command.
    for (QAction* action : toolButtons_) {
        const auto state = view->CommandState(action->data().toUInt());
        action->setEnabled(state.enabled);
        if (action->isCheckable()) action->setChecked(state.checked);
    }
}
