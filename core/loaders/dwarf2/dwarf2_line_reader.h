// The DWARF 2 line-number programs of .debug_line: one per unit that the
// entry reader listed, run as the DWARF 2 state machine, with the rows that
// are statements handed to the source-line tables.
#pragma once

#include <cstdint>

#include "core/loaders/dwarf2/dwarf2_sections.h"

namespace qel::core::loaders {

class ElfLoadServices;

// Line-program versions whose header this reader knows. Version 3 has the
// version 2 layout (its new standard opcodes are skipped by their operand
// counts) and is what the assembler writes even for DWARF 2 output.
inline constexpr std::uint16_t kDwarf2LineVersionFirst = 2;
inline constexpr std::uint16_t kDwarf2LineVersionLast = 3;

// True when every listed unit was read. CLoadError 1552 for a program that
// cannot be read within its bounds or names an unknown version, 1553 for a
// cancel, 1550 when the line tables refuse a line; false when the database
// refuses a file name (no file scope for the unit).
bool Dwarf2_LoadLine(const Dwarf2Sections& sections, ElfLoadServices& services);

}  // namespace qel::core::loaders
