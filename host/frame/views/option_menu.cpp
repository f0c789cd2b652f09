/*
 * Finds the option popup through the main window that holds a widget, and walks a popup's nested
 * menus depth first, either to have each refresh its items or to look up a command's text by its
 * id.
 */
#include "host/frame/views/option_menu.h"

#include "host/frame/mainframe/menu_text_helpers.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>

namespace qel::host {

QMainWindow* mainWindowOf(const QWidget* widget) {
    // The nearest enclosing main window wins; a null widget goes straight to the top-level search.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* main = qobject_cast<QMainWindow*>(const_cast<QWidget*>(w))) return main;
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<QMainWindow*>(top)) return main;
    }
    return nullptr;
}

QMenu* findOptionMenu(const QWidget* from) {
    QMainWindow* main = mainWindowOf(from);
    // menuBar() would create a bar; a window without one has no popup.
    if (!main || !main->menuWidget()) return nullptr;
    return AfxFindSubMenu(main->menuWidget(), kOptionMenuText);
}

void announceMenu(QMenu* popup, bool queued) {
    if (!popup) return;
    QMetaObject::invokeMethod(popup, "aboutToShow",
                              queued ? Qt::QueuedConnection : Qt::DirectConnection);
    // The list is read after the popup was told, so with a direct call the items its handlers add
    // are walked too.
    for (QAction* action : popup->actions()) {
        if (action->menu()) announceMenu(action->menu(), queued);
    }
}

int searchMenuString(const QMenu* popup, std::uint32_t commandId, QString& text) {
    if (!popup) return 0;
    for (QAction* action : popup->actions()) {
        if (action->menu()) {
            if (const int length = searchMenuString(action->menu(), commandId, text)) return length;
            continue;
        }
        bool ok = false;
        const std::uint32_t id = action->data().toUInt(&ok);
        // An item without a number as data would read as 0 and match command 0; `ok` rules it out.
        // A match with empty text is passed over and the search goes on.
        if (ok && id == commandId && !action->text().isEmpty()) {
            text = action->text();
            return int(text.size());
        }
    }
    return 0;
}

}  // namespace qel::host
