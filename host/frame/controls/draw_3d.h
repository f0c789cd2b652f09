// Paints a cell as a raised or pressed button with one line of text, as the
// column-list views draw their header line. The bevel and colours are the
// style's; the text sits one blank's width in from the left, centred, or
// one blank's width in from the right.
#pragma once

#include "platform/portable_types.h"

#include <QRect>
#include <QString>

class QPainter;
class QWidget;

class QEL_EXPORT CDraw3D {
public:
    CDraw3D();
    virtual ~CDraw3D();

    // alignment: 0 left, 1 centred, anything else right.
    void Draw3DButton(QPainter* painter, const QRect& cell, const QString& text, int pressed,
                      unsigned alignment, const QWidget* widget = nullptr);
};
