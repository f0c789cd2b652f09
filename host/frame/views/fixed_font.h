// The one fixed-pitch font of the lists, views and font descriptions.
#pragma once

#include <QFont>
#include <QStringList>

namespace qel::host {

// True when the font draws "i", "W", "M" and "0" with one advance, so that
// names of one length line up; the font's own fixed-pitch flag is not
// trusted, since fontconfig leaves it unset for some monospaced faces.
bool hasEqualAdvances(const QFont& font);

// The desktop's fixed font when its glyphs have one advance, else the first
// installed of a few monospaced families, else a typewriter style hint.
QFont fixedPitchFont();

}  // namespace qel::host
