/*
 * Finds the MDI subwindow a command was given in and keeps it with the command's id, so that the
 * command can be carried out later. of() settles the window and, where there is one, the view;
 * run() then tries that view, the first taker in the window, and last the item. Window, view and
 * item are held as QPointers, so one destroyed in between reads as null.
 */
#include "host/frame/mainframe/kept_window_command.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMetaMethod>
#include <QMetaObject>

#include <utility>

namespace qel::host {

namespace {

// What the windows' views offer their menu items and buttons.
std::optional<QMetaMethod> commandOf(const QObject& taker) {
    const QMetaObject* meta = taker.metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() == "OnCommand" && method.parameterCount() == 1) return method;
    }
    return std::nullopt;
}

QMdiSubWindow* windowAbove(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget())
        if (auto* window = qobject_cast<QMdiSubWindow*>(const_cast<QWidget*>(widget))) return window;
    return nullptr;
}

// The window an item of the frame's menu bar answers for.
QMdiSubWindow* windowInFront(const QWidget& control) {
    if (const QWidget* top = control.window())
        if (auto* area = top->findChild<QMdiArea*>()) return area->activeSubWindow();
    // A popup menu is its own window(), so the search above normally finds no area under it, and
    // the other top-level widgets are tried.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* area = top->findChild<QMdiArea*>())
            if (QMdiSubWindow* front = area->activeSubWindow()) return front;
    return nullptr;
}

}  // namespace

// The object of `window` that takes its commands by id, and how.
std::optional<std::pair<QObject*, QMetaMethod>> takerIn(QWidget& window) {
    // The window itself comes first, so its own OnCommand wins over that of any child.
    QList<QObject*> takers{&window};
    takers += window.findChildren<QObject*>();
    for (QObject* taker : takers)
        if (const auto command = commandOf(*taker)) return std::pair{taker, *command};
    return std::nullopt;
}

std::optional<KeptWindowCommand> KeptWindowCommand::of(const QWidget& control, std::uint32_t id, QAction* item) {
    QMdiSubWindow* window = windowAbove(&control);
    // Only a menu falls back to the window in front; another control outside every subwindow
    // yields no command.
    if (!window && qobject_cast<const QMenu*>(&control)) window = windowInFront(control);
    if (!window) return std::nullopt;
    KeptWindowCommand kept(*window, id);
    kept.item_ = item;
    // A view's context menu gives its commands to that view, of the
    // window's views.
    for (QWidget* above = control.parentWidget(); above && above != window; above = above->parentWidget())
        if (commandOf(*above)) {
            // The nearest ancestor wins when views are nested.
            kept.view_ = above;
            break;
        }
    return kept;
}

bool KeptWindowCommand::runnable() const {
    QWidget* window = window_.data();
    return window && (view_ || item_ || takerIn(*window));
}

bool KeptWindowCommand::run() const {
    QWidget* window = window_.data();
    if (!window) return false;
    // view_ is set only where commandOf() found a method, so the optional holds one here.
    if (view_) return commandOf(*view_)->invoke(view_.data(), Qt::DirectConnection, Q_ARG(std::uint32_t, id_));
    if (const auto taker = takerIn(*window))
        return taker->second.invoke(taker->first, Qt::DirectConnection, Q_ARG(std::uint32_t, id_));
    // trigger() does nothing on a disabled action, so that case is reported as false.
    if (!item_ || !item_->isEnabled()) return false;
    item_->trigger();
    return true;
}

}  // namespace qel::host
