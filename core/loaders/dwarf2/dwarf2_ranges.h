// The address ranges of an entry whose code is not in one piece
// (DW_AT_ranges): gcc gives them to a function it splits into a hot and a
// cold part, to blocks and to units whose code lies in several sections.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/loaders/elf/byte_order.h"

namespace qel::core::loaders {

struct Dwarf2State;

// One piece of code: its first address and the one after its last.
struct Dwarf2Range {
    std::uint32_t low = 0;
    std::uint32_t end = 0;
    bool operator==(const Dwarf2Range&) const = default;
};

// The ranges of the list at `offset` of .debug_ranges (`ranges`), in the
// list's order, its addresses relative to `base` until a base-address entry
// changes it; empty ranges are left out. Nothing when the offset is outside
// the section, the list runs past its end (no end-of-list entry, or one cut
// off) or a range ends before it starts or beyond the address space: such a
// list gives no piece at all rather than pieces that may be wrong.
std::optional<std::vector<Dwarf2Range>> Dwarf2_ReadRangeList(std::span<const std::uint8_t> ranges,
                                                             std::uint32_t offset, std::uint32_t base,
                                                             ByteOrder order);

// The list at `offset` of the load's .debug_ranges, relative to the current
// unit's base address; empty when it cannot be read.
std::vector<Dwarf2Range> Dwarf2_UnitRanges(const Dwarf2State& s, std::uint32_t offset);

// The smallest range holding every one of `ranges` (which is not empty).
Dwarf2Range Dwarf2_Hull(const std::vector<Dwarf2Range>& ranges);

}  // namespace qel::core::loaders
