/*
 * Draws whatever its paint callback draws, and nothing without one.
 */
#include "addins/guiio/view/panel_overlay.h"

#include <QPainter>

namespace qel::guiio {

void PanelOverlay::paintEvent(QPaintEvent*) {
    if (!paint) return;
    QPainter painter(this);
    paint(painter);
}

}  // namespace qel::guiio
