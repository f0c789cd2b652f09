// The one fixed-pitch font of the lists, views and font descriptions.
#pragma once

#include "platform/portable_types.h"

#include <QFont>
#include <QStringList>

namespace qel::host {

// True when the font draws "i", "W", "M" and "0" with one advance, so that
// names of one length line up; the font's own fixed-pitch flag is not
// trusted, since fontconfig leaves it unset for some monospaced faces.
QEL_EXPORT bool hasEqualAdvances(const QFont& font);

// The families of the list whose glyphs draw with one advance, in its order;
// each family is measured once in a run of the program.
QEL_EXPORT QStringList familiesWithEqualAdvances(const QStringList& families);

// The desktop's fixed font when its glyphs have one advance, else the first
// installed of a few monospaced families, else a typewriter style hint.
QEL_EXPORT QFont fixedPitchFont();

}  // namespace qel::host
