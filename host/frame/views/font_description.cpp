#include "host/frame/views/font_description.h"

#include "host/frame/views/fixed_font.h"
#include "platform/font_units.h"

#include <QFontDatabase>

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
    if (description.height != 0) font.setPointSize(std::max(1, fontPointsOfHeight(description.height)));
    if (description.weight > 0) font.setWeight(QFont::Weight(std::clamp(description.weight, 1, 1000)));
    font.setItalic(description.italic != 0);
    font.setUnderline(description.underline != 0);
    font.setStrikeOut(description.strikeOut != 0);
    if (description.pitchAndFamily & kFixedPitch) {
        // A face the font database lists (the generic names too, which
        // `hasFamily` does not know) is taken as named, whatever its
        // pitch (a panel's text keeps the face it was saved with; a hint of
        // fixed pitch would turn a generic name such as "Sans Serif" into a
        // monospaced face). A face that is not there, or the generic
        // monospace name where the desktop maps it to a proportional face,
        // would break the columns.
        const bool kept = length > 0 && QFontDatabase::families().contains(font.family(), Qt::CaseInsensitive) &&
                          (font.family().compare(QLatin1String("monospace"), Qt::CaseInsensitive) != 0 ||
                           hasEqualAdvances(font));
        if (!kept) {
            font.setFamilies(fixedPitchFont().families());
            font.setFixedPitch(true);
            font.setStyleHint(QFont::Monospace);
        }
    }
    return font;
}

FontDescription descriptionFromFont(const QFont& font) {
    FontDescription description;
    // A size in pixels is one in logical units already.
    description.height = font.pixelSize() > 0 ? -font.pixelSize() : fontHeightOfPoints(font.pointSizeF());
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
