/*
 * Routes menu items and tool buttons to a view through the TaskCommandTarget interface. The option
 * menu looks up the active window's view each time it opens or an item is triggered, whereas a
 * frame's buttons are tied to one view when they are connected. Menu states refresh themselves on
 * opening; button states change only when refreshTaskToolBar is called.
 */
#include "addins/rtos/tasktrace/task_window_commands.h"

#include "host/frame/app/vqb_core_app.h"
#include "host/frame/views/vqb_core_wnd.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>

namespace qel::rtos {
namespace {

// The view of the active window, which the shared menu serves.
TaskCommandTarget* activeTarget() {
    // Yields null when there is no area, no active core window, or a view that does not implement
    // the interface.
    QMdiArea* area = vqbApp().GetMDIClient();
    auto* frame = area ? qobject_cast<CVqbCoreWnd*>(area->activeSubWindow()) : nullptr;
    return frame ? dynamic_cast<TaskCommandTarget*>(frame->View()) : nullptr;
}

// Without a target the item is disabled and unchecked.
void applyState(QAction* action, TaskCommandTarget* target) {
    const auto id = action->data().toUInt();
    const TaskCommandState state = target ? target->CommandState(id) : TaskCommandState{false, false};
    action->setEnabled(state.enabled);
    if (action->isCheckable()) action->setChecked(state.checked);
}

}  // namespace

// Takes everything after the first newline: "Set the mark\nMark" gives "Mark", and a prompt
// without a newline gives an empty text.
QString taskButtonText(const char* prompt) { return QString::fromLatin1(prompt).section(QLatin1Char('\n'), 1); }

QMenu* makeTaskOptionMenu(std::span<const TaskMenuItem> items) {
    // Created without a parent, so the caller has to take ownership.
    auto* bar = new QMenu;
    QMenu* option = bar->addMenu(QStringLiteral("&Option"));
    for (const TaskMenuItem& item : items) {
        if (item.id == 0) {
            option->addSeparator();
            continue;
        }
        QAction* action = option->addAction(QString::fromLatin1(item.text));
        action->setData(item.id);
        action->setCheckable(item.checkable);
        action->setStatusTip(QString::fromLatin1(item.prompt).section(QLatin1Char('\n'), 0, 0));
        action->setToolTip(taskButtonText(item.prompt));
        QObject::connect(action, &QAction::triggered, action, [id = item.id] {
            if (TaskCommandTarget* target = activeTarget()) target->OnCommand(id);
        });
    }
    QObject::connect(option, &QMenu::aboutToShow, option, [option] {
        TaskCommandTarget* target = activeTarget();
        for (QAction* action : option->actions()) {
            if (!action->isSeparator()) applyState(action, target);
        }
    });
    return bar;
}

void connectTaskToolBar(CVqbCoreWnd* frame, TaskCommandTarget* view) {
    // The view's QObject side serves as the connection's context, so the connections end with the
    // view whose raw pointer they capture. Connecting twice would run each command twice.
    auto* widget = dynamic_cast<QObject*>(view);
    if (!frame || !widget) return;
    for (QAction* action : frame->findChildren<QAction*>()) {
        // The search is recursive, so actions belonging to nested objects are passed over, as are
        // those without an id.
        if (action->parent() != frame || action->data().toUInt() == 0) continue;
        const auto id = action->data().toUInt();
        QObject::connect(action, &QAction::triggered, widget, [view, id] { view->OnCommand(id); });
    }
    refreshTaskToolBar(frame, view);
}

void refreshTaskToolBar(CVqbCoreWnd* frame, TaskCommandTarget* view) {
    if (!frame) return;
    for (QAction* action : frame->findChildren<QAction*>()) {
        if (action->parent() != frame || action->data().toUInt() == 0) continue;
        const TaskCommandState state = view->CommandState(action->data().toUInt());
        action->setEnabled(state.enabled);
        // Must precede setChecked, which has no effect on an action that is not checkable. Once
        // made checkable, an action stays so.
        action->setCheckable(state.checked || action->isCheckable());
        action->setChecked(state.checked);
    }
}

}  // namespace qel::rtos
