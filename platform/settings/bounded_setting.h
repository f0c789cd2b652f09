// A stored number that sizes memory, a loop, a font or a window is taken
// only within the range a real use needs; outside it the value reads as the
// key's default, as if it were missing. A damaged or hand-edited settings
// file then never makes a start allocate, loop or lay out without end, and
// the next save writes a usable value back.
#pragma once

#include <cstdint>

namespace qel::settings {

struct SettingRange {
    std::int64_t lowest;
    std::int64_t highest;
};

constexpr bool withinRange(std::int64_t stored, SettingRange range) {
    return stored >= range.lowest && stored <= range.highest;
}

constexpr std::int64_t withinRangeOr(std::int64_t stored, std::int64_t fallback, SettingRange range) {
    return withinRange(stored, range) ? stored : fallback;
}

}  // namespace qel::settings
