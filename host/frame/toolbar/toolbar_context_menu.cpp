/*
 * Builds the popup from four fixed captions paired with the caller's command ids and returns it
 * without showing it. Enabled and checked states are asked for once, during the build, while run
 * is called later, when an action is triggered.
 */
#include "host/frame/toolbar/toolbar_context_menu.h"

#include <QAction>
#include <QMenu>

#include <memory>
#include <utility>

namespace qel::host {

QMenu* makeToolBarContextMenu(QWidget* owner, const ToolBarMenuCommands& commands, ToolBarMenuPorts ports) {
    auto* menu = new QMenu(owner);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::pair<const char*, std::uint32_t> items[] = {
        {"Flat style", commands.flat},
        {"Text labels", commands.labels},
        {"Labels on right side", commands.labelsRight},
        {"Customize...", commands.customize},
    };
    // Shared by the menu's actions, which the menu owns.
    const auto shared = std::make_shared<ToolBarMenuPorts>(std::move(ports));
    for (const auto& [text, id] : items) {
        QAction* action = menu->addAction(QString::fromLatin1(text));
        action->setData(id);
        // Without an enabled port the entries are all enabled; without a checked port none is
        // ticked. "Customize..." is never checkable.
        action->setEnabled(!shared->enabled || shared->enabled(id));
        action->setCheckable(id != commands.customize);
        action->setChecked(action->isCheckable() && shared->checked && shared->checked(id));
        QObject::connect(action, &QAction::triggered, menu, [shared, id = id] {
            if (shared->run) shared->run(id);
        });
    }
    return menu;
}

}  // namespace qel::host
