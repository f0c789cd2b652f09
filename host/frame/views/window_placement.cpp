/*
 * Turns saved comma-separated numbers into placement values and back, and checks or limits window
 * rectangles. The parsers share one list reader that yields exactly the requested count or
 * nothing, so they index its result without further checks. The geometry is computed in 64 bits
 * where saved values could overflow an int.
 */
#include "host/frame/views/window_placement.h"

#include <algorithm>

#include <charconv>
#include <cstdio>
#include <vector>

namespace qel::host {

namespace {

// A minus sign is accepted; a space, a plus sign, an empty field or a number too large for int
// fails the whole text. For a count of 2, "3,-4" passes, while "3" and "3,4," do not.
std::optional<std::vector<int>> parseIntList(std::string_view text, std::size_t count) {
    std::vector<int> values;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    while (values.size() < count) {
        int value = 0;
        const auto [next, error] = std::from_chars(p, end, value);
        if (error != std::errc{}) return std::nullopt;
        values.push_back(value);
        p = next;
        // No comma may follow the last number, so the loop ends before looking for one.
        if (values.size() == count) break;
        if (p == end || *p != ',') return std::nullopt;
        ++p;
    }
    if (p != end) return std::nullopt;
    return values;
}

}  // namespace

std::optional<WindowPlacement> parsePlacement(std::string_view text) {
    const auto values = parseIntList(text, 12);
    if (!values) return std::nullopt;
    const std::vector<int>& v = *values;
    WindowPlacement placement;
    placement.length = v[0];
    placement.flags = v[1];
    placement.showCommand = v[2];
    placement.minX = v[3];
    placement.minY = v[4];
    placement.maxX = v[5];
    placement.maxY = v[6];
    placement.normal.left = v[7];
    placement.normal.right = v[8];
    placement.normal.top = v[9];
    placement.normal.bottom = v[10];
    placement.showToolBar = v[11];
    return placement;
}

std::string formatPlacement(const WindowPlacement& p) {
    // Twelve ints of at most 11 characters, 11 commas and the terminator take 144 bytes, so
    // nothing is cut off.
    char text[160];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", p.length, p.flags,
                  p.showCommand, p.minX, p.minY, p.maxX, p.maxY, p.normal.left, p.normal.right,
                  p.normal.top, p.normal.bottom, p.showToolBar);
    return text;
}

std::optional<std::array<int, 2>> parseIntPair(std::string_view text) {
    const auto values = parseIntList(text, 2);
    if (!values) return std::nullopt;
    return std::array<int, 2>{(*values)[0], (*values)[1]};
}

std::optional<std::array<int, 3>> parseIntTriple(std::string_view text) {
    const auto values = parseIntList(text, 3);
    if (!values) return std::nullopt;
    return std::array<int, 3>{(*values)[0], (*values)[1], (*values)[2]};
}

bool placeFitsArea(int left, int top, int width, int height, const Rect& area, int caption) {
    // Widened before adding, as a left edge near the int limit plus the caption would overflow.
    const std::int64_t l = left, t = top, c = caption;
    return l + c < area.right && t + c < area.bottom && area.left < l + width + c && area.top < t + height + c;
}

Rect limitToScreen(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height, int screenWidth,
                   int screenHeight) {
    const auto corner = [](std::int64_t v) {
        return static_cast<int>(std::clamp<std::int64_t>(v, -kFarthestCoordinate, kFarthestCoordinate));
    };
    // A negative screen size counts as 0, since std::clamp needs its lower bound not above the
    // upper.
    const auto extent = [](std::int64_t v, int screen) {
        return static_cast<int>(std::clamp<std::int64_t>(v, 0, std::max(screen, 0)));
    };
    const int l = corner(left);
    const int t = corner(top);
    // The far edges are measured from the limited corner, so moving the corner keeps the size:
    // left 2000000 and width 800 on a 1920 screen give 1048576 and 1049376.
    return Rect{l, t, l + extent(width, screenWidth), t + extent(height, screenHeight)};
}

}  // namespace qel::host
