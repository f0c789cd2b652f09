// Drawing the RTOS windows' list views share: inverted cells, the line of a
// column border being dragged, and the percentage scale over share bars.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>

namespace qel::rtos {

void invertArea(QPainter& painter, const QRect& area);
// The dragged border at x, over the whole height of the view.
void drawDragBorder(QPainter& painter, int x, int height);
// Dotted quarter lines down the bar column from the header to bottom, and
// 0, 25, 50, 75 and 100 written in the header above them.
void drawShareScale(QPainter& painter, const QFont& font, const QColor& colour, int left, int right, int lineHeight,
                    int charWidth, int bottom);

}  // namespace qel::rtos
