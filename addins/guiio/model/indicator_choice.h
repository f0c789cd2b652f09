// Which of its two states a label or LED shows for the byte it watches.
#pragma once

#include "addins/guiio/model/panel_items.h"

#include <cstdint>

namespace qel::guiio {

// 1 or 2 for the indicator's first or second name or colour, 0 for none.
// On a big-endian target bit n is counted from the top of the byte.
int choice(const GuiIndicator& indicator, std::uint8_t byte, bool bigEndian);

// An LED's fill for a choice: colour 1, colour 2, or white.
std::uint32_t ledColour(const GuiIndicator& indicator, int choice);

}  // namespace qel::guiio
