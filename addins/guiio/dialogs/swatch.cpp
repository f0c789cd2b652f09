/*
 * Makes small framed rectangles for dialogs and fills them with a stored colour.
 */
#include "addins/guiio/dialogs/swatch.h"

#include "addins/guiio/view/panel_text_control.h"

#include <QFrame>

namespace qel::guiio {

QWidget* makeSwatch(QWidget* parent, const char* objectName) {
    auto* swatch = new QFrame(parent);
    swatch->setObjectName(QString::fromLatin1(objectName));
    swatch->setFrameStyle(QFrame::Box | QFrame::Plain);
    swatch->setFixedSize(32, 18);
    // Without this the widget would not fill itself from the palette's Window colour, which is
    // what paintSwatch changes.
    swatch->setAutoFillBackground(true);
    return swatch;
}

void paintSwatch(QWidget* swatch, std::uint32_t colour) {
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, colourOf(colour));
    swatch->setPalette(palette);
    swatch->update();
}

}  // namespace qel::guiio
