// The DWARF 1.1 line tables of .line, one per compilation unit the .debug
// walk listed, read either alone (every line in the unit's own source file)
// or with the source-file switches of .debug_srcinfo and the names of
// .debug_sfnames. Tables are decoded into locals; the sections stay as
// they are, so a table can be read any number of times.
#pragma once

#include "core/loaders/dwarf1/dwarf1_sections.h"

namespace qel::core::loaders {

class ElfLoadServices;

// True when every unit was read; false when the database refused a source
// name. CLoadError 1552 naming the section for a table, record, pair or
// name that does not lie inside its section, 1552 "Failed to read the line
// information in the offset [0x%x]." for a source name longer than 259
// characters, 1553 for a cancel.
bool Dwarf1_LoadLine(const Dwarf1Sections& sections, ElfLoadServices& services);
bool Dwarf1_LoadLineSrcinfo(const Dwarf1Sections& sections, ElfLoadServices& services);

}  // namespace qel::core::loaders
