#include "host/frame/mainframe/kept_window_command.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMetaMethod>
#include <QMetaObject>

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
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* area = top->findChild<QMdiArea*>())
            if (QMdiSubWindow* front = area->activeSubWindow()) return front;
    return nullptr;
}

}  // namespace

std::optional<KeptWindowCommand> KeptWindowCommand::of(const QWidget& control, std::uint32_t id) {
    QMdiSubWindow* window = windowAbove(&control);
    if (!window && qobject_cast<const QMenu*>(&control)) window = windowInFront(control);
    if (!window) return std::nullopt;
    KeptWindowCommand kept(*window, id);
    // A view's context menu gives its commands to that view, of the
    // window's views.
    for (QWidget* above = control.parentWidget(); above && above != window; above = above->parentWidget())
        if (commandOf(*above)) {
            kept.view_ = above;
            break;
        }
    return kept;
}

bool KeptWindowCommand::run() const {
    QWidget* window = window_.data();
    if (!window) return false;
    if (view_) return commandOf(*view_)->invoke(view_.data(), Qt::DirectConnection, Q_ARG(std::uint32_t, id_));
    QList<QObject*> takers{window};
    takers += window->findChildren<QObject*>();
    for (QObject* taker : takers)
        if (const auto command = commandOf(*taker))
            return command->invoke(taker, Qt::DirectConnection, Q_ARG(std::uint32_t, id_));
    return false;
}

}  // namespace qel::host
