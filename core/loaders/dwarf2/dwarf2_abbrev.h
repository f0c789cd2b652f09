// Abbreviation tables of DWARF 2 units, indexed directly by code.
#pragma once

#include <cstdint>
#include <vector>

#include "core/loaders/dwarf2/dwarf2_state.h"

namespace qel::core::loaders {

struct Dwarf2AttrSpec {
    std::uint32_t attribute = 0;
    std::uint32_t form = 0;
};

struct Dwarf2AbbrevEntry {
    std::uint32_t tag = 0;
    bool hasChildren = false;
    std::vector<Dwarf2AttrSpec> specs;
};

// Entry 0 is the placeholder that null entries use.
using Dwarf2AbbrevTable = std::vector<Dwarf2AbbrevEntry>;

// Fills `table` from the abbreviations at `offset` of .debug_abbrev (an
// offset beyond the section leaves the position where the previous unit
// left it). The table ends at code 0, at the section's end or at a code out
// of sequence. CLoadError 1552 for an attribute list that is malformed
// or cut off by the section's end.
void Dwarf2_ParseAbbrev(Dwarf2State& s, Dwarf2AbbrevTable& table, std::uint32_t offset);

}  // namespace qel::core::loaders
