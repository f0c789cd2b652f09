// The DWARF 2 line-number programs of .debug_line: one per unit that the
// entry reader listed, run as the DWARF 2 state machine, with the rows that
// are statements handed to the source-line tables.
#pragma once

#include <cstdint>

#include "core/loaders/dwarf2/dwarf2_database.h"
#include "core/loaders/dwarf2/dwarf2_sections.h"

namespace qel::core::loaders {

class ElfLoadServices;

inline constexpr std::uint16_t kDwarf2LineVersion = 2;

// True when every listed unit was read. CLoadError 1552 for a program that
// cannot be read within its bounds or names an unknown version, 1553 for a
// cancel, 1550 when the line tables refuse a line; false when the database
// refuses a file name (no file scope for the unit).
bool Dwarf2_LoadLine(const Dwarf2Sections& sections, Dwarf2Database& database, ElfLoadServices& services);

}  // namespace qel::core::loaders
