/*
 * Maps a watched byte to state 1, state 2 or none, and a state to a colour.
 */
#include "addins/guiio/model/indicator_choice.h"

namespace qel::guiio {

int choice(const GuiIndicator& indicator, std::uint8_t byte, bool bigEndian) {
    if (indicator.mode == kModeData) {
        // When both data values are equal, the first wins.
        if (byte == indicator.data1) return 1;
        if (byte == indicator.data2) return 2;
        return 0;
    }
    if (indicator.mode != kModeBit || indicator.bit < 0 || indicator.bit > 7) return 0;
    // Bit 0 on a big-endian target gives n = 7, the 0x80 bit.
    const int n = bigEndian ? 7 - indicator.bit : indicator.bit;
    const bool set = ((byte >> n) & 1) != 0;
    if (indicator.logic == kLogicNegative) return set ? 2 : 1;
    return set ? 1 : 2;
}

std::uint32_t ledColour(const GuiIndicator& indicator, int choice) {
    if (choice == 1) return indicator.colour1;
    if (choice == 2) return indicator.colour2;
    return 0xFFFFFF;
}

}  // namespace qel::guiio
