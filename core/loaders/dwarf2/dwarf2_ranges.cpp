#include "core/loaders/dwarf2/dwarf2_ranges.h"

#include <algorithm>

#include "core/loaders/dwarf2/dwarf2_state.h"
#include "core/loaders/elf/section_cursor.h"

namespace qel::core::loaders {

namespace {
constexpr std::uint32_t kRangesBaseAddress = 0xFFFFFFFFu;
}  // namespace

std::optional<std::vector<Dwarf2Range>> Dwarf2_ReadRangeList(std::span<const std::uint8_t> ranges,
                                                             std::uint32_t offset, std::uint32_t base,
                                                             ByteOrder order) {
    if (offset >= ranges.size()) return std::nullopt;
    std::vector<Dwarf2Range> pieces;
    SectionCursor c(ranges.subspan(offset), order);
    try {
        // Every entry takes eight bytes, so the walk ends within the section,
        // at the end-of-list entry or at its end.
        for (;;) {
            const std::uint32_t begin = c.u32();
            const std::uint32_t end = c.u32();
            if (begin == 0 && end == 0) break;
            if (begin == kRangesBaseAddress) {
                base = end;
                continue;
            }
            const std::uint64_t low = std::uint64_t{base} + begin;
            const std::uint64_t high = std::uint64_t{base} + end;
            if (begin > end || high > 0xFFFFFFFFu) return std::nullopt;
            if (low == high) continue;
            pieces.push_back({static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high)});
        }
    } catch (const SectionOverrun&) {
        return std::nullopt;
    }
    return pieces;
}

std::vector<Dwarf2Range> Dwarf2_UnitRanges(const Dwarf2State& s, std::uint32_t offset) {
    return Dwarf2_ReadRangeList(s.ranges, offset, s.unitBase, s.info.order()).value_or(std::vector<Dwarf2Range>{});
}

Dwarf2Range Dwarf2_Hull(const std::vector<Dwarf2Range>& ranges) {
    Dwarf2Range hull = ranges.front();
    for (const Dwarf2Range& r : ranges) {
        hull.low = std::min(hull.low, r.low);
        hull.end = std::max(hull.end, r.end);
    }
    return hull;
}

}  // namespace qel::core::loaders
