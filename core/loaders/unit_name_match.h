// A compilation unit named as a person types it: its whole stored name, or
// a trailing part of its path that starts at a folder boundary ("motor.c",
// "src/motor.c" for "/home/me/fw/src/motor.c"), as the unit-name map
// compares, letters in either case and either separator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qel::core::loaders {

struct UnitName {
    std::uint32_t id = 0;
    std::string name;
};

struct UnitMatch {
    // The one unit named; 0 when none or several are.
    std::uint32_t id = 0;
    // Every unit the name fits, in the order given; more than one means the
    // name is ambiguous and none is chosen.
    std::vector<const UnitName*> candidates;
};

// True when `name` is the whole of `unit` or a trailing part of it that
// starts after a separator.
bool unitNameFits(std::string_view unit, std::string_view name);

// A unit whose whole name is `name` wins over those it only ends.
UnitMatch matchUnitName(const std::vector<UnitName>& units, std::string_view name);

}  // namespace qel::core::loaders
