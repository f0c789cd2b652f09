// The fonts the RTOS windows' views draw with: the debugger's common
// display font, and a window's own font kept in the profile. Both come from
// the core, so nothing is read or written while no core is bound.
#pragma once

#include "platform/portable_types.h"

#include <QString>

#include <optional>

namespace qel::rtos {

// The common display font, or nothing while no core is bound.
std::optional<qel::FontDescription> commonViewFont();
// The font a view opens with: the common one, else the default view font.
qel::FontDescription openingViewFont();
// The window's own font stored under section and key, starting from
// current where nothing is stored; nothing while no core is bound.
std::optional<qel::FontDescription> readOwnViewFont(const QString& section, const QString& key,
                                                    const qel::FontDescription& current);
void writeOwnViewFont(const QString& section, const QString& key, const qel::FontDescription& font);

}  // namespace qel::rtos
