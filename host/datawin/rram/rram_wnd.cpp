#include "host/datawin/rram/rram_wnd.h"

#include "host/datawin/rram/rram_monitor.h"
#include "host/datawin/rram/rram_view.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/templates/built_in_windows.h"
#include "host/frame/views/window_menus.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

namespace cmd = qel::host::rram_command;

namespace {
// The RAM monitor window's command makes its windows of these classes.
const qel::host::BuiltInWindowRegistration registration{
    {41255, 240, &CRramWnd::staticMetaObject, &CRramView::staticMetaObject}};
// The core's kind query: 6 keeps its own section.
constexpr std::int32_t kTargetKindQuery = 1032;

struct Item {
    std::uint32_t id;  // 0: a separator
    const char* text;
};
struct Popup {
    const char* text;  // null: the items go straight into "&Option"
    std::vector<Item> items;
};

const std::vector<Popup>& menuLayout() {
    static const std::vector<Popup> layout{
        {nullptr, {{cmd::kFont, "&Font..."}, {cmd::kAddress, "&Address..."}, {0, nullptr}}},
        {"&View",
         {{cmd::kRefresh, "&Refresh"}, {cmd::kClear, "&Clear"}, {cmd::kCharacterColumn, "&Ascii"}, {0, nullptr},
          {cmd::kAscii, "&ASCII"}, {cmd::kSjis, "&SJIS"}, {cmd::kJis, "&JIS"}}},
        {"Radi&x", {{cmd::kRadixStep, "Radix"}, {cmd::kDec, "&Dec"}, {cmd::kHex, "&Hex"}}},
        {"&Data Length", {{cmd::kLengthStep, "Length"}, {cmd::kByte, "&Byte"}, {cmd::kWord, ""}, {cmd::kLword, ""}}},
        {nullptr,
         {{0, nullptr}, {cmd::kArea, "&RAM Monitor Area..."}, {cmd::kSampling, "&Sampling Period..."},
          {cmd::kColour, "&Color..."}, {0, nullptr}}},
        {"&Log", {{cmd::kLogOn, "O&n..."}, {cmd::kLogOff, "&Off"}}},
    };
    return layout;
}

// Every command the kind's menu can hold; a window takes out what its
// target cannot do.
const qel::host::WindowMenuRegistration menuRegistration{238, [] {
    std::vector<qel::host::WindowMenuCommand> commands;
    for (const Popup& popup : menuLayout()) {
        for (const Item& item : popup.items) {
            if (item.id != 0 && item.text && *item.text)
                commands.push_back({item.id, qel::host::cleanedMenuText(item.text)});
        }
    }
    return commands;
}};

bool checkable(std::uint32_t id) {
    return (id >= cmd::kByte && id <= cmd::kHex) || (id >= cmd::kAscii && id <= cmd::kJis) ||
           id == cmd::kCharacterColumn;
}
}  // namespace

CRramWnd::CRramWnd(QWidget* parent) : CVqbCoreWnd(parent) {
    const auto& core = qel::host::coreFunctions();
    const bool tqx = core.IN1_Get_service_info && core.IN1_Get_service_info(kTargetKindQuery) == 6;
    m_strWndName = tqx ? QStringLiteral("RramWindow TQX") : QStringLiteral("RramWindow");
    m_strTitle = QStringLiteral("RAM Monitor Window");
    m_dwHelpTopic = 1060;
    m_DefaultButtons = {cmd::kDec, cmd::kHex, 0, cmd::kAscii, cmd::kSjis, cmd::kJis, 0, cmd::kArea, 0, cmd::kClear};
    m_nDefaultButtonCount = static_cast<int>(m_DefaultButtons.size());
    m_ButtonTexts = {{cmd::kDec, "Dec"},   {cmd::kHex, "Hex"}, {cmd::kAscii, "ASCII"},
                     {cmd::kSjis, "SJIS"}, {cmd::kJis, "JIS"}, {cmd::kArea, "RAM Monitor Area"},
                     {cmd::kClear, "Clear"}};
    m_nImageHeight = 16;
    m_nImageWidth = 16;

    // One menu per window: what the core cannot do is taken out of it.
    m_pWindowMenu = new QMenu(this);
    option_ = m_pWindowMenu->addMenu(QStringLiteral("&Option"));
    followView(option_);
    for (const Popup& popup : menuLayout()) {
        QMenu* into = option_;
        if (popup.text) {
            into = option_->addMenu(QString::fromLatin1(popup.text));
            followView(into);
        }
        for (const Item& item : popup.items) {
            if (item.id == 0) {
                into->addSeparator();
                continue;
            }
            QAction* action = into->addAction(QString::fromLatin1(item.text));
            action->setData(item.id);
            action->setCheckable(checkable(item.id));
            connect(action, &QAction::triggered, this, [this, id = item.id] { dispatch(id); });
        }
    }
}

void CRramWnd::dispatch(std::uint32_t id) {
    if (auto* view = qobject_cast<CRramView*>(View())) view->OnCommand(id);
}

void CRramWnd::followView(QMenu* popup) {
    connect(popup, &QMenu::aboutToShow, this, [this, popup] {
        auto* view = qobject_cast<CRramView*>(View());
        for (QAction* action : popup->actions()) {
            if (action->isSeparator() || action->menu()) continue;
            const auto id = action->data().toUInt();
            const auto state = view ? view->CommandState(id) : qel::host::RramMonitor::CommandState{false, false};
            if (view && (id == cmd::kWord || id == cmd::kLword))
                action->setText(QString::fromStdString(view->Monitor().LengthText(id)));
            action->setEnabled(state.enabled);
            if (action->isCheckable()) action->setChecked(state.checked);
        }
    });
}

void CRramWnd::TrimMenu(const qel::host::RramMonitor& monitor) {
    const std::pair<std::uint32_t, bool> kept[] = {
        {cmd::kColour, monitor.Service(qel::host::kRramColourQuery) != 0},
        {cmd::kArea, monitor.Service(qel::host::kRramAreaQuery) != 0},
        {cmd::kClear, monitor.Service(qel::host::kRramClearQuery) != 0},
        {cmd::kRadixStep, false},
        {cmd::kLengthStep, false},
    };
    const auto trim = [&kept](QMenu* menu) {
        for (QAction* action : menu->actions())
            for (const auto& [id, keep] : kept)
                if (!keep && !action->menu() && !action->isSeparator() && action->data().toUInt() == id)
                    menu->removeAction(action);
    };
    trim(option_);
    for (QAction* action : option_->actions())
        if (action->menu()) trim(action->menu());
}

void CRramWnd::ConnectToolBar() {
    auto* view = qobject_cast<CRramView*>(View());
    if (!view) return;
    std::vector<QAction*> buttons;
    for (QAction* action : findChildren<QAction*>()) {
        const auto id = action->data().toUInt();
        // The buttons' actions are the frame's own; the menu's items are
        // connected already.
        if (id < cmd::kFont || id > cmd::kLogOff || action->parent() != this) continue;
        buttons.push_back(action);
        action->setCheckable(checkable(id));
        connect(action, &QAction::triggered, this, [this, id] { dispatch(id); });
    }
    const auto follow = [view, buttons] {
        for (QAction* action : buttons) {
            const auto state = view->CommandState(action->data().toUInt());
            action->setEnabled(state.enabled);
            if (action->isCheckable()) action->setChecked(state.checked);
        }
    };
    follow();
    connect(ToolBar(), &QToolBar::actionTriggered, this, follow);
}
