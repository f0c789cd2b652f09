// The portable font description that settings carry, as a Qt font and back.
#pragma once

#include "platform/portable_types.h"

#include <QFont>

namespace qel::host {

// The height counts logical units of a 96-dot-per-inch screen
// (platform/font_units.h): the font takes the point size it stands for, and a
// font's point size gives the height back.
QEL_EXPORT QFont fontFromDescription(const FontDescription& description);
QEL_EXPORT FontDescription descriptionFromFont(const QFont& font);
// The fixed-pitch font a view shows when no font is set anywhere.
QEL_EXPORT FontDescription defaultViewFont();

}  // namespace qel::host
