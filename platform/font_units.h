// The size of a font description. Its height counts logical units of a
// screen of 96 dots an inch, whatever the screen here: negative, the
// character height; positive, the cell height (both are taken for the same
// size); 0, the default size.
#pragma once

#include <cstdint>

namespace qel {

// A size in points as a height (72 points an inch) and back, each rounded
// to the nearest, so that a whole point size comes back unchanged.
constexpr std::int32_t fontHeightOfPoints(double points) {
    return -std::int32_t((points < 0 ? -points : points) * 96 / 72 + 0.5);
}
constexpr std::int32_t fontPointsOfHeight(std::int32_t height) {
    const std::int64_t units = height < 0 ? -std::int64_t(height) : height;
    return std::int32_t((units * 72 + 48) / 96);
}

// The height of a stored font. Earlier versions of this program wrote the
// point size into the height (a height of -11 beside 11 points); such a
// record is read by its point size, which is what the user chose and saw.
constexpr std::int32_t storedFontHeight(std::int32_t height, std::int32_t points) {
    return points > 1 && height == -points ? fontHeightOfPoints(points) : height;
}

}  // namespace qel
