// The sections the DWARF 2 readers work on, as the ELF reader found them,
// with the file's byte order. Absent sections are empty.
//
// fetchInfo, when set, gives .debug_info's bytes window by window as the
// units are read, and `info` counts only for its size: the section need not
// be in memory whole.
#pragma once

#include <cstdint>
#include <span>

#include "core/loaders/elf/byte_order.h"
#include "core/loaders/elf/section_cursor.h"

namespace qel::core::loaders {

struct Dwarf2Sections {
    std::span<const std::uint8_t> abbrev;
    std::span<const std::uint8_t> info;
    std::span<const std::uint8_t> str;
    std::span<const std::uint8_t> line;
    std::span<const std::uint8_t> loc;
    std::span<const std::uint8_t> ranges;
    bool hasAbbrev = false;
    bool hasInfo = false;
    bool hasLine = false;
    ByteOrder order = ByteOrder::Little;
    SectionCursor::Fetch fetchInfo;
};

}  // namespace qel::core::loaders
