// Types that appear in exported signatures. The design was written for a
// 32-bit desktop program; these keep its widths on a 64-bit Linux build
// (a "long" there is 32 bits, here it would be 64).
#pragma once

#include <cstdint>

#define QEL_EXPORT __attribute__((visibility("default")))

namespace qel {

using Bool = int;              // 1 true, 0 false
using Dword = std::uint32_t;

// Opaque handles. A window handle names a handler registered with the
// platform's window registry; a module handle is what dlopen returned.
using WindowHandle = void*;
using ModuleHandle = void*;

using Colour = std::uint32_t;  // 0x00BBGGRR

constexpr Colour makeColour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return Colour(r) | (Colour(g) << 8) | (Colour(b) << 16);
}

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// A font description with the fourteen fields stored settings carry.
struct FontDescription {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    char faceName[32] = {};
};

}  // namespace qel
