// Colours as the settings and the core keep them: 0x00BBGGRR, red in the low
// byte.
#pragma once

#include <QColor>

#include <cstdint>

namespace qel::host {

inline QColor colourFromRef(std::uint32_t ref) {
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

inline std::uint32_t colourRefOf(const QColor& colour) {
    return std::uint32_t(colour.red()) | std::uint32_t(colour.green()) << 8 | std::uint32_t(colour.blue()) << 16;
}

}  // namespace qel::host
