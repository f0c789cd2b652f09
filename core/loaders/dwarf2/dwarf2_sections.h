// The sections the DWARF 2 readers work on, as the ELF reader found them,
// with the file's byte order. Absent sections are empty.
#pragma once

#include <cstdint>
#include <span>

#include "core/loaders/elf/byte_order.h"

namespace qel::core::loaders {

struct Dwarf2Sections {
    std::span<const std::uint8_t> abbrev;
    std::span<const std::uint8_t> info;
    std::span<const std::uint8_t> str;
    std::span<const std::uint8_t> line;
    bool hasAbbrev = false;
    bool hasInfo = false;
    bool hasLine = false;
    ByteOrder order = ByteOrder::Little;
};

}  // namespace qel::core::loaders
