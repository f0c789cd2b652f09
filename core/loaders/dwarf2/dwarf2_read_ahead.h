// Entries referred to before the walk has come to them. gcc writes the
// abstract instance of an inlined function after the functions it is
// inlined into, so a concrete instance (and each of its parameters and
// locals) names an origin further down its unit. Such an origin's whole
// entry at the top of the unit (the function with its children) is read at
// once, where it is first needed, exactly as the walk would have read it;
// the walk passes over it when it comes to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/loaders/dwarf2/dwarf2_abbrev.h"
#include "core/loaders/dwarf2/dwarf2_state.h"

namespace qel::core::loaders {

// Read-aheads inside read-aheads (an inlined function inlined in turn into
// the abstract instance of another) nest no deeper than this.
inline constexpr std::size_t kDwarf2MaxReadAheadNesting = 64;

// What the current unit's read-ahead knows; reset at each unit.
struct Dwarf2ReadAhead {
    const Dwarf2AbbrevTable* table = nullptr;
    std::uint32_t firstChild = 0;  // the offset of the unit entry's first child
    bool scanned = false;
    std::vector<std::uint32_t> tops;  // the offsets of the unit entry's children, in order
    std::unordered_map<std::uint32_t, std::uint32_t> read;  // a top read ahead -> where its children end
    std::unordered_set<std::uint32_t> reading;
    // A unit read with `unitTable` starts; nullptr when it has ended.
    void beginUnit(const Dwarf2AbbrevTable* unitTable);
};

Dwarf2ReadAhead& dwarf2ReadAhead();

// Makes sure the entry `id` of the current unit, referred to from the entry
// `from`, has been read: an entry before `from` has been; one after it is
// read now with the top-level entry that holds it, when that is a function
// or a variable not being read already. False when it cannot have been read.
bool Dwarf2_ReadReferenced(Dwarf2State& s, std::uint32_t id, std::uint32_t from);

// Where the walk goes on when it comes to a top-level entry already read
// ahead: the end of its children.
std::optional<std::uint32_t> Dwarf2_ReadAheadEnd(std::uint32_t topOffset);

// The walk of the entries below a unit entry (the walker's own), from the
// info position on, while the depth stays above `floor`: 0 walks a whole
// unit, 1 one entry at the top of the unit and its children.
bool Dwarf2_WalkEntries(Dwarf2State& s, const Dwarf2AbbrevTable& table, std::uint32_t floor);

}  // namespace qel::core::loaders
