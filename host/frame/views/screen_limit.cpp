/*
 * Limits a saved rectangle to the primary screen's size and hands it on as a Qt rectangle.
 */
#include "host/frame/views/screen_limit.h"

#include "host/frame/views/window_placement.h"

#include <QGuiApplication>
#include <QScreen>

namespace qel::host {

QRect limitToPrimaryScreen(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize limit = screen ? screen->size() : QSize(kFarthestCoordinate, kFarthestCoordinate);
    const Rect r = limitToScreen(left, top, width, height, limit.width(), limit.height());
    // The size comes from the edge differences: edges 10 and 110 give a width of 100, whereas
    // QRect's corner constructor would make it 101.
    return QRect(QPoint(r.left, r.top), QSize(r.right - r.left, r.bottom - r.top));
}

}  // namespace qel::host
