/*
 * Draws the overlays and scale that the list views share, directly in the painter's pixel
 * coordinates.
 */
#include "addins/rtos/views/view_paint.h"

#include <QFontMetrics>
#include <QPen>

namespace qel::rtos {

// Combining with white by exclusive or flips each colour bit, so inverting the same area twice
// restores it. Afterwards the painter is left in source-over mode, whatever it was in before.
void invertArea(QPainter& painter, const QRect& area) {
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(area, Qt::white);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void drawDragBorder(QPainter& painter, int x, int height) { invertArea(painter, QRect(x - 1, 0, 2, height)); }

void drawShareScale(QPainter& painter, const QFont& font, const QColor& colour, int left, int right, int lineHeight,
                    int charWidth, int bottom) {
    const int l = left;
    const int w = right - left;
    const int cw = charWidth;
    painter.setPen(QPen(colour, 1, Qt::DotLine));
    // For a column from 100 to 300 the lines fall at 150, 200 and 250.
    for (const int x : {l + w / 4, l + w / 2, l + 3 * w / 4}) painter.drawLine(x, lineHeight, x, bottom);
    const struct {
        // Two-digit labels start one character left of their line to sit centred on it, and 100
        // starts three characters before the right edge so that it fits inside.
        int value;
        int x;
    } kScale[] = {{0, l}, {25, l + w / 4 - cw}, {50, l + w / 2 - cw}, {75, l + 3 * w / 4 - cw}, {100, right - 3 * cw}};
    const QFontMetrics metrics(font);
    for (const auto& s : kScale) painter.drawText(s.x, metrics.ascent(), QString::number(s.value));
}

}  // namespace qel::rtos
