#include "host/frame/views/font_description.h"

#include "host/frame/views/fixed_font.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qel::host {

namespace {
// Fixed pitch, in the pitch-and-family field.
constexpr std::uint8_t kFixedPitch = 1;
constexpr std::uint8_t kModernFamily = 0x30;
}  // namespace

QFont fontFromDescription(const FontDescription& description) {
    QFont font;
    const std::size_t length = strnlen(description.faceName, sizeof description.faceName);
    if (length > 0) font.setFamily(QString::fromLocal8Bit(description.faceName, qsizetype(length)));
    if (description.height != 0) font.setPixelSize(std::abs(description.height));
    if (description.weight > 0) font.setWeight(QFont::Weight(std::clamp(description.weight, 1, 1000)));
    font.setItalic(description.italic != 0);
    font.setUnderline(description.underline != 0);
    font.setStrikeOut(description.strikeOut != 0);
    if (description.pitchAndFamily & kFixedPitch) {
        font.setFixedPitch(true);
        font.setStyleHint(QFont::Monospace);
        // A face that is not there, or an alias the desktop maps to a
        // proportional face, would break the columns.
        if (!hasEqualAdvances(font)) font.setFamilies(fixedPitchFont().families());
    }
    return font;
}

FontDescription descriptionFromFont(const QFont& font) {
    FontDescription description;
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSize();
    description.height = -pixels;
    description.weight = font.weight();
    description.italic = font.italic() ? 1 : 0;
    description.underline = font.underline() ? 1 : 0;
    description.strikeOut = font.strikeOut() ? 1 : 0;
    const bool fixed = font.fixedPitch() || hasEqualAdvances(font);
    description.pitchAndFamily = fixed ? (kFixedPitch | kModernFamily) : 0;
    const QByteArray family = font.family().toLocal8Bit();
    std::memcpy(description.faceName, family.constData(),
                std::min<std::size_t>(std::size_t(family.size()), sizeof description.faceName - 1));
    return description;
}

FontDescription defaultViewFont() {
    return descriptionFromFont(fixedPitchFont());
}

}  // namespace qel::host
