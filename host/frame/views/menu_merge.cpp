#include "host/frame/views/menu_merge.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace qel::host {

namespace {

// The index of "&BasicWindows" among the bar's items, from 1 on; -1 without.
qsizetype basicWindowsIndex(const QList<QAction*>& items) {
    for (qsizetype i = 1; i < items.size(); ++i) {
        // Menu texts longer than 29 characters were never compared whole.
        if (items[i]->text().left(29) == QLatin1String(kBasicWindowsMenuText)) return i;
    }
    return -1;
}

}  // namespace

bool mergeWindowMenu(QMenuBar* bar, QMenu* popup) {
    if (!bar || !popup) return false;
    const QList<QAction*> items = bar->actions();
    const qsizetype index = basicWindowsIndex(items);
    if (index < 0) return false;
    bar->insertMenu(items[index], popup);
    return true;
}

bool unmergeWindowMenu(QMenuBar* bar) {
    if (!bar) return false;
    const QList<QAction*> items = bar->actions();
    const qsizetype index = basicWindowsIndex(items);
    if (index < 1) return false;
    bar->removeAction(items[index - 1]);
    return true;
}

}  // namespace qel::host
