// The flag register as text: the interrupt priority level, then U I O B S Z
// D C for bits 7 down to 0, "-" for each clear bit, and one blank.
#pragma once

#include <cstdint>
#include <string>

namespace qel::targetgui {

inline std::string flagText(std::uint32_t flg) {
    static constexpr char kLetters[] = "UIOBSZDC";
    std::string text;
    const unsigned level = (flg >> 12) & 7u;
    text += static_cast<char>('0' + level);
    for (int bit = 7; bit >= 0; --bit) {
        text += (flg >> bit) & 1u ? kLetters[7 - bit] : '-';
    }
    text += ' ';
    return text;
}

}  // namespace qel::targetgui
