// The DWARF 1.1 sections as the ELF reader found them, with the file's byte
// order, and the debugging step of a type-2 load over them.
#pragma once

#include <cstdint>
#include <span>

#include "core/loaders/elf/byte_order.h"

namespace qel::core::loaders {

class ElfLoadServices;

struct Dwarf1Sections {
    std::span<const std::uint8_t> debug;
    std::span<const std::uint8_t> line;
    std::span<const std::uint8_t> srcinfo;
    std::span<const std::uint8_t> sfnames;
    bool hasDebug = false;
    bool hasLine = false;
    bool hasSrcinfo = false;
    bool hasSfnames = false;
    ByteOrder order = ByteOrder::Little;
};

// Empties the reader state, walks .debug, then reads the lines with the
// source-file switches when all three line sections are there, else .line
// alone. Every failure fails the load: CLoadError 1552 naming the section
// for a reader that gave up without a message, 1553 for a cancel.
void Dwarf1_ReadDebugInfo(const Dwarf1Sections& sections, ElfLoadServices& services);

}  // namespace qel::core::loaders
