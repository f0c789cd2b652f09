// Reading an attribute's value by the class its handler expects of it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/loaders/dwarf2/dwarf2_abbrev.h"
#include "core/loaders/dwarf2/dwarf2_passover_lists.h"
#include "core/loaders/dwarf2/dwarf2_state.h"

namespace qel::core::loaders {

// Consumes the value when its form belongs to the class; false (nothing
// consumed) otherwise.
bool Dwarf2_ReadByClass(Dwarf2State& s, Dwarf2AttrClass cls, std::uint32_t form);

// Reads every value of an entry: the attributes of `known` by their class
// (CLoadError 1552 for a form outside it), all others by form (1552 for a
// form the reader does not support).
void Dwarf2_ReadKnownAttributes(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs,
                                std::span<const Dwarf2KnownAttr> known);

}  // namespace qel::core::loaders
