// The sections the DWARF 2 readers work on, as the ELF reader found them,
// with the file's byte order. Absent sections are empty.
//
// unitsDone, when set, is told after each unit how far into .debug_info the
// units are read: nothing reads the bytes before that point again, so their
// memory may go back while the load goes on.
#pragma once

#include <cstdint>
#include <functional>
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
    std::function<void(std::uint64_t)> unitsDone;
};

}  // namespace qel::core::loaders
