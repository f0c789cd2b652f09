// The portable font description that settings carry, as a Qt font and back.
#pragma once

#include "platform/portable_types.h"

#include <QFont>

namespace qel::host {

// A negative height is the character height in pixels, a positive one the
// cell height; 0 leaves the default size.
QEL_EXPORT QFont fontFromDescription(const FontDescription& description);
QEL_EXPORT FontDescription descriptionFromFont(const QFont& font);
// The fixed-pitch font a view shows when no font is set anywhere.
QEL_EXPORT FontDescription defaultViewFont();

}  // namespace qel::host
