#include "host/frame/mainframe/window_menu.h"

#include "host/frame/commands/command_table.h"
#include "host/frame/mainframe/window_arrangement.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStyle>

#include <algorithm>

namespace qel::host {

namespace {

// The windows a command arranges, in the order they were opened.
QList<QMdiSubWindow*> openWindows(QMdiArea* area) {
    QList<QMdiSubWindow*> open;
    for (QMdiSubWindow* window : area->subWindowList(QMdiArea::CreationOrder))
        if (window->isVisible()) open.push_back(window);
    return open;
}

AreaRect areaOf(QMdiArea* area) {
    const QRect rect = area->viewport()->rect();
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

// The windows that are not minimised; a maximised one is restored, since it
// would hide the others.
QList<QMdiSubWindow*> windowsToArrange(QMdiArea* area) {
    QList<QMdiSubWindow*> arranged;
    for (QMdiSubWindow* window : openWindows(area)) {
        if (window->isMinimized()) continue;
        if (window->isMaximized()) window->showNormal();
        arranged.push_back(window);
    }
    return arranged;
}

}  // namespace

void cascadeSubWindows(QMdiArea* area) {
    const QList<QMdiSubWindow*> cascaded = windowsToArrange(area);
    if (cascaded.isEmpty()) return;
    // One title bar's height apart, so that each title stays readable.
    const int step = cascaded.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, cascaded.front());
    const auto places = cascadeWindows(areaOf(area), static_cast<int>(cascaded.size()), step);
    for (qsizetype i = 0; i < cascaded.size(); ++i) {
        const AreaRect& place = places[static_cast<std::size_t>(i)];
        cascaded[i]->setGeometry(place.x, place.y, place.width, place.height);
        cascaded[i]->raise();
    }
    // The active window stays the one in front, where the person types.
    if (QMdiSubWindow* active = area->currentSubWindow(); active && cascaded.contains(active)) active->raise();
}

void tileSubWindows(QMdiArea* area, bool sideBySide) {
    const QList<QMdiSubWindow*> tiled = windowsToArrange(area);
    const auto tiles = tileWindows(areaOf(area), static_cast<int>(tiled.size()),
                                   sideBySide ? TileDirection::Vertical : TileDirection::Horizontal);
    for (qsizetype i = 0; i < tiled.size(); ++i) {
        const AreaRect& tile = tiles[static_cast<std::size_t>(i)];
        tiled[i]->setGeometry(tile.x, tile.y, tile.width, tile.height);
    }
}

void arrangeMinimizedSubWindows(QMdiArea* area) {
    QList<QMdiSubWindow*> icons;
    int width = 0;
    int height = 0;
    for (QMdiSubWindow* window : openWindows(area)) {
        if (!window->isMinimized()) continue;
        icons.push_back(window);
        width = std::max(width, window->width());
        height = std::max(height, window->height());
    }
    const auto places = arrangeIcons(areaOf(area), static_cast<int>(icons.size()), width, height);
    for (qsizetype i = 0; i < icons.size(); ++i) {
        const AreaRect& place = places[static_cast<std::size_t>(i)];
        icons[i]->move(place.x, place.y);
    }
}

void addWindowArrangeCommands(CommandRouter& router, QMdiArea* area) {
    // Nothing to arrange without a window.
    const auto anyOpen = [area] { return !openWindows(area).isEmpty(); };
    router.add(kCmdCascade, {[area] { cascadeSubWindows(area); }, anyOpen, {}});
    router.add(kCmdTileHorizontally, {[area] { tileSubWindows(area, false); }, anyOpen, {}});
    router.add(kCmdTileVertically, {[area] { tileSubWindows(area, true); }, anyOpen, {}});
    router.add(kCmdArrangeIcons, {[area] { arrangeMinimizedSubWindows(area); }, anyOpen, {}});
}

void refreshOpenWindowList(QMenu* menu, QMdiArea* area, std::vector<QAction*>& listed) {
    for (QAction* action : listed) {
        menu->removeAction(action);
        delete action;
    }
    listed.clear();
    const QList<QMdiSubWindow*> open = openWindows(area);
    if (open.isEmpty()) return;
    auto* separator = new QAction(menu);
    separator->setSeparator(true);
    menu->addAction(separator);
    listed.push_back(separator);
    QMdiSubWindow* current = area->currentSubWindow();
    for (qsizetype i = 0; i < open.size(); ++i) {
        QMdiSubWindow* window = open[i];
        // Only the first nine get a number key.
        const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QString::number(i + 1);
        // An "&" of the title is shown, not taken as the item's key.
        QString title = window->windowTitle();
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* item = new QAction(number + QLatin1Char(' ') + title, menu);
        item->setCheckable(true);
        item->setChecked(window == current);
        // The window may close while the menu is open.
        QObject::connect(item, &QAction::triggered, area, [area, window = QPointer<QMdiSubWindow>(window)] {
            if (!window) return;
            if (window->isMinimized()) window->showNormal();
            area->setActiveSubWindow(window);
            // Chosen while already the active one, it may lie under a window
            // shown since: it comes in front all the same.
            window->raise();
        });
        menu->addAction(item);
        listed.push_back(item);
    }
}

}  // namespace qel::host
