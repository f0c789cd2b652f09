// The DWARF 2 reader of .debug_info: units, abbreviations, the entry walk
// with its scope stack, and the dispatch of entries to their handlers.
#pragma once

#include "core/loaders/dwarf2/dwarf2_sections.h"

namespace qel::core::loaders {

class ElfLoadServices;

// Maximum depth of nested entries in one unit; deeper nesting is refused
// instead of growing the scope stack without bound.
inline constexpr std::uint32_t kDwarf2MaxDepth = 1024;

// True when every unit was read; false when a handler gave up without a
// message. CLoadError for everything else (1552 unreadable data or a type
// chain that refers back to itself, 1553 cancel, 1584 missing section or a
// declaration not found, 1585 a record the database refused). The records
// go to the database of LoadDebugInfo::Init.
bool Dwarf2_Load(const Dwarf2Sections& sections, ElfLoadServices& services);

}  // namespace qel::core::loaders
