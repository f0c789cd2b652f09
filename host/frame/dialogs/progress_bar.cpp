/*
 * Draws a two-coloured percentage bar by painting the same centred text twice, each time clipped
 * to one side of the dividing edge.
 */
#include "host/frame/dialogs/progress_bar.h"

#include <QFontMetrics>
#include <QPainter>

namespace qel::host {

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) { setMinimumSize(200, 20); }

void ProgressBar::setPercent(int percent) {
    percent_ = percent;
    // Paints at once instead of waiting for the event loop, which a busy caller may not reach
    // soon.
    repaint();
}

void ProgressBar::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter painter(this);
    const QRect area = rect().adjusted(1, 1, -1, -1);
    // With a width of 200 the area spans 1 to 198; 50 % gives 1 + 198 * 50 / 100 = 100, so blue
    // covers 1 to 99 and white 100 to 198.
    const int split = area.left() + area.width() * percent_ / 100;
    const QString text = QStringLiteral("%1%").arg(percent_);
    const QFontMetrics metrics(font());
    const int top = area.top() + (area.height() - metrics.height()) / 2 + 1;
    const QRect textRect(area.left(), top, area.width(), metrics.height());
    const QColor blue(0, 0, 255);
    const QColor white(255, 255, 255);
    const QRect parts[] = {QRect(QPoint(area.left(), area.top()), QPoint(split - 1, area.bottom())),
                           QRect(QPoint(split, area.top()), area.bottomRight())};
    const QColor backgrounds[] = {blue, white};
    const QColor texts[] = {white, blue};
    for (int i = 0; i < 2; ++i) {
        // At 0 % the blue part is empty and at 100 % the white one.
        if (parts[i].width() <= 0) continue;
        painter.save();
        painter.setClipRect(parts[i]);
        painter.fillRect(parts[i], backgrounds[i]);
        painter.setPen(texts[i]);
        painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, text);
        painter.restore();
    }
}

}  // namespace qel::host
