// Registration of an ELF file's sections and .symtab symbols in the symbol
// tables.
#pragma once

#include "core/loaders/elf/elf_file.h"
#include "core/loaders/elf/elf_load_services.h"

namespace qel::core::loaders {

// Sections with any of the write, alloc and exec flags, with their "wax"
// attribute text. CLoadError 1550 when the symbol tables refuse one.
void registerElfSections(const ElfFile& file, ElfLoadServices& services);

// The entries of `symtab`, named from `strtab` (either may be null when the
// file lacks it). CLoadError 1550 when the symbol tables refuse one, 1557 for
// an entry that cannot be read.
void registerElfSymbols(const ElfFile& file, const ElfSection* symtab, const ElfSection* strtab,
                        ElfLoadServices& services);

}  // namespace qel::core::loaders
