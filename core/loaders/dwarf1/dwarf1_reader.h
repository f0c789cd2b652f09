// The DWARF 1.1 reader of .debug: the entry walk with its entry stack, the
// fundamental types, and the dispatch of entries to their handlers.
#pragma once

#include <cstdint>
#include <span>

#include "core/loaders/elf/byte_order.h"

namespace qel::core::loaders {

class ElfLoadServices;

// Walks the whole section into the database of LoadDebugInfo::Init and
// leaves the compilation units for the line readers. True when every entry
// was read; false when a handler gave up without a message. CLoadError for
// everything else (1552 unreadable or misplaced entries, 1553 cancel, 1585
// a record the database refused). The caller has reset dwarf1State().
bool Dwarf1_Load(std::span<const std::uint8_t> section, ByteOrder order, ElfLoadServices& services);

}  // namespace qel::core::loaders
