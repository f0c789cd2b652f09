/*
 * Builds one menu per panel kind from fixed tables of command ids and routes its commands to the
 * target last set for that kind. panelMenu makes the menu on first use and then hands back the
 * same one, with addItems filling it. Clicks and opening popups look up the target at that moment,
 * so setMenuTarget may run before or after the menu is built. The prompt table also supplies the
 * captions that buttonTexts returns.
 */
#include "addins/guiio/window/panel_menus.h"

#include "host/frame/views/window_menus.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <array>

namespace qel::guiio {
namespace {

struct Prompt {
    std::uint32_t id;
    // Status tip, a newline, then the short caption used as tool tip and button text.
    std::string_view text;
};

constexpr std::array kPrompts{
    Prompt{cmd::kSet, "Edit or move button\nEdit"},
    Prompt{cmd::kDelete, "Delete button\nDelete"},
    Prompt{cmd::kCopy, "Copy button\nCopy"},
    Prompt{cmd::kPaste, "Paste button\nPaste"},
    Prompt{cmd::kMakeButton, "Create button\nButton"},
    Prompt{cmd::kMakeLabel, "Create Label\nLabel"},
    Prompt{cmd::kMakeLed, "Create LED\nLED"},
    Prompt{cmd::kMakeText, "Create Text\nText"},
    Prompt{cmd::kGrid, "Show/Hide grid line\nGrid"},
    Prompt{cmd::kLoad, "Load GUI input file\nLoad"},
    Prompt{cmd::kSave, "Save GUI input file\nSave"},
    Prompt{cmd::kRamMonitorArea, "Set RAM Monitor base address\nBase"},
    Prompt{cmd::kSamplingPeriod, "Set RAM Monitor sampring period\nSampling"},
};

constexpr std::array kInputMenu{
    PanelMenuItem{cmd::kSet, "&Set"},         PanelMenuItem{0, {}},
    PanelMenuItem{cmd::kDelete, "&Del"},      PanelMenuItem{cmd::kCopy, "&Copy"},
    PanelMenuItem{cmd::kPaste, "&Paste"},     PanelMenuItem{0, {}},
    PanelMenuItem{cmd::kMakeButton, "&Make Button"}, PanelMenuItem{cmd::kMakeText, "Make &Text"},
    PanelMenuItem{cmd::kGrid, "Display &Grid Line"}, PanelMenuItem{0, {}},
    PanelMenuItem{cmd::kLoad, "&Load..."},    PanelMenuItem{cmd::kSave, "Sa&ve..."},
};

// The closing separator divides these items from the RAM Monitor submenu that panelMenu appends.
constexpr std::array kOutputMenu{
    PanelMenuItem{cmd::kSet, "&Set"},          PanelMenuItem{0, {}},
    PanelMenuItem{cmd::kDelete, "&Del"},       PanelMenuItem{cmd::kCopy, "&Copy"},
    PanelMenuItem{cmd::kPaste, "&Paste"},      PanelMenuItem{0, {}},
    PanelMenuItem{cmd::kMakeLabel, "&Make Label"}, PanelMenuItem{cmd::kMakeLed, "Make L&ED"},
    PanelMenuItem{cmd::kMakeText, "Make &Text"}, PanelMenuItem{cmd::kGrid, "Display &Grid Line"},
    PanelMenuItem{0, {}},                      PanelMenuItem{cmd::kLoad, "&Load..."},
    PanelMenuItem{cmd::kSave, "Sa&ve..."},     PanelMenuItem{0, {}},
};

constexpr std::array kRamMonitorMenu{
    PanelMenuItem{cmd::kRamMonitorArea, "&RAM Monitor Area..."},
    PanelMenuItem{cmd::kSamplingPeriod, "&Sampling Period..."},
};

struct KindMenu {
    // Turns null if the menu is deleted, so panelMenu builds a new one while the target is kept.
    QPointer<QMenu> menu;
    PanelMenuTarget target;
};

KindMenu& kindMenu(PanelKind kind) {
    // Local statics are built on the first call, so the entries are ready even when another
    // static's initialiser asks for them.
    static KindMenu input, output;
    return kind == PanelKind::Input ? input : output;
}

QString text(std::string_view view) { return QString::fromUtf8(view.data(), qsizetype(view.size())); }

template <std::size_t N>
void addItems(QMenu* popup, PanelKind kind, const std::array<PanelMenuItem, N>& items) {
    for (const PanelMenuItem& item : items) {
        if (item.id == 0) {
            popup->addSeparator();
            continue;
        }
        QAction* action = popup->addAction(text(item.text));
        action->setData(item.id);
        // "Create LED\nLED" gives status tip "Create LED" and tool tip "LED"; value() yields an
        // empty string where a part is absent.
        const QStringList prompt = text(commandPrompt(item.id)).split('\n');
        action->setStatusTip(prompt.value(0));
        action->setToolTip(prompt.value(1));
        QObject::connect(action, &QAction::triggered, action, [kind, id = item.id] {
            // With no run function set, the click does nothing.
            if (const auto& run = kindMenu(kind).target.run) run(id);
        });
    }
    // Before the popup shows, its items take the open panel's states.
    QObject::connect(popup, &QMenu::aboutToShow, popup, [popup, kind] {
        const auto& state = kindMenu(kind).target.state;
        for (QAction* action : popup->actions()) {
            // A submenu's own entry carries no command id, and its items are refreshed by the
            // handler from their own addItems call.
            if (action->isSeparator() || action->menu()) continue;
            // Without a state function, the defaults of PanelCommandState apply.
            const PanelCommandState s = state ? state(action->data().toUInt()) : PanelCommandState{};
            action->setEnabled(s.enabled);
            // Checkable only while checked, so other items show no empty check box. Qt toggles a
            // checkable action when clicked, but the next opening sets it from the state again.
            action->setCheckable(s.checked);
            action->setChecked(s.checked);
        }
    });
}

}  // namespace

std::string_view commandPrompt(std::uint32_t id) {
    for (const Prompt& prompt : kPrompts)
        if (prompt.id == id) return prompt.text;
    return {};
}

std::string_view commandLabel(std::uint32_t id) {
    const std::string_view prompt = commandPrompt(id);
    const std::size_t cut = prompt.find('\n');
    // For "Create LED\nLED" the newline is at 10, so the label starts at 11. An unknown id has an
    // empty prompt and gets an empty label.
    return cut == std::string_view::npos ? prompt : prompt.substr(cut + 1);
}

namespace {

// The panels' option menus for the host's Shortcut Key page, taken back as
// the library is unloaded.
const host::WindowMenuRegistration inputMenu{kInputMenuId, [] { return panelMenu(PanelKind::Input); }};
// Passing a function means no QMenu is needed to initialise this static; Qt widgets require a
// QApplication first.
const host::WindowMenuRegistration outputMenu{kOutputMenuId, [] { return panelMenu(PanelKind::Output); }};

}  // namespace

// Frames of one kind share the menu and its target, so the last setMenuTarget call decides for all
// of them.
QMenu* panelMenu(PanelKind kind) {
    KindMenu& entry = kindMenu(kind);
    if (entry.menu) return entry.menu;
    auto* bar = new QMenu;  // kept for the rest of the program, as the frames share it
    QMenu* option = bar->addMenu(QStringLiteral("&Option"));
    if (kind == PanelKind::Input) {
        addItems(option, kind, kInputMenu);
    } else {
        addItems(option, kind, kOutputMenu);
        addItems(option->addMenu(QStringLiteral("&RAM Monitor")), kind, kRamMonitorMenu);
    }
    entry.menu = bar;
    return bar;
}

// Keeps the order of the ids given.
std::vector<std::pair<std::uint32_t, QString>> buttonTexts(std::initializer_list<std::uint32_t> ids) {
    std::vector<std::pair<std::uint32_t, QString>> texts;
    for (const std::uint32_t id : ids) texts.emplace_back(id, text(commandLabel(id)));
    return texts;
}

void setMenuTarget(PanelKind kind, PanelMenuTarget target) { kindMenu(kind).target = std::move(target); }

// Finds the first submenu, which is "&Option" for a menu from panelMenu; null if there is none.
QMenu* optionPopup(QMenu* menu) {
    if (!menu) return nullptr;
    for (QAction* action : menu->actions())
        if (action->menu()) return action->menu();
    return nullptr;
}

}  // namespace qel::guiio
