/*
 * Paints a header cell in layers: background, the style's bevel, then the text clipped to the
 * cell. Style and palette come from the widget, or from the application without one. The painter
 * is saved and restored around it all, so the caller's pen, clip and background mode survive.
 */
#include "host/frame/controls/draw_3d.h"

#include "host/frame/views/column_layout.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

CDraw3D::CDraw3D() = default;
CDraw3D::~CDraw3D() = default;

void CDraw3D::Draw3DButton(QPainter* painter, const QRect& cell, const QString& text, int pressed,
                           unsigned alignment, const QWidget* widget) {
    if (!painter || cell.isEmpty()) return;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const QPalette palette = widget ? widget->palette() : QApplication::palette();
    QStyleOptionButton option;
    option.rect = cell;
    option.palette = palette;
    // Only 1 means pressed; other values draw the cell raised.
    option.state = QStyle::State_Enabled | (pressed == 1 ? QStyle::State_Sunken : QStyle::State_Raised);
    painter->save();
    painter->fillRect(cell, pressed == 1 ? palette.highlight() : palette.button());
    style->drawPrimitive(QStyle::PE_FrameButtonBevel, &option, painter, widget);

    const QFontMetrics metrics(painter->font());
    // The right edge passed is one past the last column: left 10 and width 50 give 60, where
    // QRect's right() would give 59.
    const int x = qel::host::headerTextX(alignment, cell.left(), cell.left() + cell.width(),
                                         metrics.horizontalAdvance(QLatin1Char(' ')),
                                         metrics.horizontalAdvance(text));
    const int baseline = cell.top() + metrics.ascent();
    painter->setClipRect(cell);
    painter->setBackgroundMode(Qt::TransparentMode);
    if (pressed == 1) {
        painter->setPen(palette.highlightedText().color());
        painter->drawText(x, baseline, text);
    } else {
        painter->setPen(Qt::white);
        // The white copy goes first, one pixel right and down; drawn second, it would cover parts
        // of the black text.
        painter->drawText(x + 1, baseline + 1, text);
        painter->setPen(Qt::black);
        painter->drawText(x, baseline, text);
    }
    painter->restore();
}
