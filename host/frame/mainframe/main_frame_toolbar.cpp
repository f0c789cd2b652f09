/*
 * Fills the main window's tool bar from a list of command ids, where 0 stands for a separator, and
 * lets the person rearrange it. At loading either the saved list or the default goes to
 * setToolBarButtons; the customize dialog sends its changed lists through the same method, and
 * toolBarButtons reads the bar back into such a list. defaultToolBar_ has to be filled first,
 * since the catalogue and the dialog both start from it. The style is kept in toolBarStyle_, so
 * that a rebuilt bar gets it again.
 */
#include "host/frame/mainframe/main_frame.h"

#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/mainframe/main_frame_support.h"
#include "host/frame/templates/window_kinds.h"
#include "host/frame/toolbar/toolbar_context_menu.h"
#include "host/frame/toolbar/toolbar_customize_dialog.h"
#include "host/frame/views/vqb_tool_bar.h"
#include "platform/module/module.h"
#include "platform/ui/ui_services.h"

#include <QAction>
#include <QFontMetrics>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <string>

namespace qel::host {

void CMainFrame::loadToolBar() {
    const ModuleHandle gui = vqbApp().GetVqbGuiDllInstance();
    using List = const std::uint32_t* (*)();
    const auto defaults = gui ? reinterpret_cast<List>(module::findEntryPoint(gui, "GetToolBarDefault")) : nullptr;
    if (defaults) defaultToolBar_ = readEndMarkedList(defaults());
    // Reached with an empty list when the library, its entry point or its ids are lacking; the
    // Debug menu's commands then serve as the default, in table order and without separators.
    if (defaultToolBar_.empty()) {
        for (const MenuCommand& command : kFrameMenus)
            if (command.menu == FrameMenu::Debug) defaultToolBar_.push_back(command.id);
    }
    // The person's arrangement from the last time, when it still names a
    // command of this program.
    const auto saved = readToolBarLayout(toolBarLayoutFile(vqbApp().ApplicationName()));
    // One known id is enough to keep the saved list, because setToolBarButtons passes over the
    // unknown ones. A list that names no known command, an empty one included, gives way to the
    // default.
    const bool usable =
        saved && std::any_of(saved->begin(), saved->end(), [this](std::uint32_t id) { return action(id) != nullptr; });
    setToolBarButtons(usable ? *saved : defaultToolBar_);
}

ToolBarButtons CMainFrame::toolBarButtons() const {
    ToolBarButtons buttons;
    for (QAction* action : toolBar_->actions()) {
        if (action->isSeparator()) {
            buttons.push_back(0);
            continue;
        }
        // An action does not carry its id here, so the map is searched by pointer. An action that
        // is not in actions_ adds nothing to the list.
        for (const auto& [id, known] : actions_) {
            if (known == action) buttons.push_back(id);
        }
    }
    return buttons;
}

// The order of gathering is the order of the catalogue: the default bar, then the menus, then the
// window kinds. The first place of an id counts, and ids without an action drop out: a default of
// 5, 0, 7 and menus of 7, 9 give 5, 7, 9.
std::vector<ToolBarCommand> CMainFrame::toolBarCatalogue() const {
    std::vector<std::uint32_t> ids;
    for (const std::uint32_t id : defaultToolBar_)
        if (id != 0) ids.push_back(id);
    for (const MenuCommand& command : kFrameMenus) ids.push_back(command.id);
    for (const WindowKind& kind : kWindowKinds) ids.push_back(kind.id);
    std::vector<ToolBarCommand> catalogue;
    for (const std::uint32_t id : ids) {
        const QAction* known = action(id);
        const bool listed = std::any_of(catalogue.begin(), catalogue.end(),
                                        [id](const ToolBarCommand& c) { return c.id == id; });
        if (id == 0 || !known || listed) continue;
        // The short name in full; the bar's own labels may be cut.
        std::string label = known->iconText().toStdString();
        // The action's own text stands unless a menu entry has a short name that is not empty;
        // with several such entries for one id the last one wins.
        for (const MenuCommand& command : kFrameMenus) {
            if (command.id == id && !shortName(command.prompt).empty()) label = std::string(shortName(command.prompt));
        }
        catalogue.push_back({id, std::move(label)});
    }
    return catalogue;
}

void CMainFrame::OnViewToolBarCustomize() {
    // While a dialog is open it is brought to the front, so that two of them never edit the same
    // bar.
    if (customize_) {
        customize_->raise();
        customize_->activateWindow();
        return;
    }
    ToolBarCustomizePorts ports;
    // The dialog is this frame's child, so `this` outlives it.
    ports.changed = [this](const ToolBarButtons& buttons) { setToolBarButtons(buttons); };
    ports.help = [](int topic) { ui::uiServices().showHelp(topic); };
    auto* dialog = new ToolBarCustomizeDialog(ToolBarCustomizer(toolBarCatalogue(), defaultToolBar_, toolBarButtons()),
                                              std::move(ports), this);
    // open() returns at once, so the dialog must live on the heap past this method; closing it
    // deletes it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    customize_ = dialog;
    dialog->open();
}

// The menu gets no fixed states: its ports ask the router through `this`, and a chosen command
// goes through runCommand.
QMenu* CMainFrame::toolBarContextMenu() {
    ToolBarMenuPorts ports;
    ports.enabled = [this](std::uint32_t id) { return router_.enabled(id); };
    ports.checked = [this](std::uint32_t id) { return router_.checked(id); };
    ports.run = [this](std::uint32_t id) { runCommand(id); };
    return makeToolBarContextMenu(this, {kCmdFlatStyle, kCmdButtonLabel, kCmdListStyle, kCmdCustomize},
                                  std::move(ports));
}

void CMainFrame::setToolBarButtons(const ToolBarButtons& buttons) {
    // The list describes the whole bar, so the old buttons go first; otherwise each change from
    // the dialog would add to them.
    toolBar_->RemoveAllButtons();
    for (const std::uint32_t id : buttons) {
        if (id == 0) {
            toolBar_->addSeparator();
            continue;
        }
        QAction* action = this->action(id);
        // An unknown id leaves no gap or mark, so toolBarButtons will not give it back afterwards.
        if (!action) continue;
        for (const MenuCommand& command : kFrameMenus) {
            if (command.id == id) toolBar_->SetButtonText(action, id, fromView(shortName(command.prompt)));
        }
        // A window kind's command: its image, when it has one.
        if (action->icon().isNull()) action->setIcon(CVqbToolBar::CommandIcon(id));
        toolBar_->addAction(action);
    }
    applyToolBarStyle(toolBarStyle_);
}

void CMainFrame::applyToolBarStyle(const ToolBarStyle& style) {
    // `style` may be toolBarStyle_ itself, as after a rebuild. The assignment then changes
    // nothing, and the next line reads both flags before it stores the result. Labels off with
    // labelsRight on is kept as labelsRight off.
    toolBarStyle_ = style;
    toolBarStyle_.labelsRight = style.labels && style.labelsRight;
    toolBar_->SetLabelLayout(toolBarStyle_);
}

}  // namespace qel::host
