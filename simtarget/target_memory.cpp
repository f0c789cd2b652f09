/*
 * Keeps target bytes in 4096-byte pages keyed by the upper address bits, with a separate area list
 * that says what each address is. Reads and plain writes ignore the areas; callers ask
 * monitorWritable() first or go through programWrite(). Addresses wrap at 24 bits.
 */
#include "simtarget/target_memory.h"

namespace qel::sim {

TargetMemory::TargetMemory(std::vector<MemoryArea> areas) : areas_(std::move(areas)) {}

AreaKind TargetMemory::kindAt(uint32_t address) const {
    address &= kAddressMask;
    if (areas_.empty()) return AreaKind::Ram;
    // Both ends are inclusive, and where areas overlap the one listed first decides.
    for (const auto& area : areas_)
        if (address >= area.first && address <= area.last) return area.kind;
    return AreaKind::Unmapped;
}

uint8_t TargetMemory::read(uint32_t address) const {
    address &= kAddressMask;
    auto it = pages_.find(address >> kPageBits);
    if (it == pages_.end()) return 0;
    return (*it->second)[address & (kPageSize - 1)];
}

void TargetMemory::read(uint32_t address, std::span<uint8_t> out) const {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = read(address + static_cast<uint32_t>(i));
}

bool TargetMemory::monitorWritable(uint32_t address, uint32_t count) const {
    if (areas_.empty()) return true;
    // Checked byte by byte because a range may wrap: two bytes at 0xFFFFFF cover 0xFFFFFF and 0.
    for (uint32_t i = 0; i < count; ++i)
        if (kindAt(address + i) == AreaKind::Unmapped) return false;
    return true;
}

void TargetMemory::write(uint32_t address, uint8_t value) {
    address &= kAddressMask;
    // Address 0x012345 lands in page 0x12 at offset 0x345; a new page is zero-filled so its other
    // bytes still read zero.
    auto& page = pages_[address >> kPageBits];
    if (!page) page = std::make_unique<Page>(Page{});
    (*page)[address & (kPageSize - 1)] = value;
}

void TargetMemory::write(uint32_t address, std::span<const uint8_t> data) {
    for (std::size_t i = 0; i < data.size(); ++i) write(address + static_cast<uint32_t>(i), data[i]);
}

void TargetMemory::programWrite(uint32_t address, uint8_t value) {
    auto kind = kindAt(address);
    if (kind == AreaKind::Ram || kind == AreaKind::Sfr) write(address, value);
}

}  // namespace qel::sim
