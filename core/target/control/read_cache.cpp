/*
 * Serves target memory reads from 512-byte blocks and fetches a missing block through the filler.
 * read() walks the request block by block, asking find() first and fillBlock() on a miss. A
 * block's age tells both whether it is in use and its place in the fill order, and fillCounter_ is
 * the age the next block gets.
 */
#include "core/target/control/read_cache.h"

#include <algorithm>

namespace qel::core::control {

bool ReadCache::holds(std::size_t index, std::uint32_t address) const {
    const Block& b = blocks_[index];
    return b.age != -1 && address >= b.base && address - b.base < kBlockSize;
}

std::optional<std::size_t> ReadCache::find(std::uint32_t address) {
    if (holds(lastHit_, address)) return lastHit_;
    for (std::size_t i = 0; i < std::size_t(fillCounter_); ++i)
        if (holds(i, address)) return lastHit_ = i;
    // Blocks are not always filled in index order after an eviction.
    for (std::size_t i = std::size_t(fillCounter_); i < kBlocks; ++i)
        if (holds(i, address)) return lastHit_ = i;
    return std::nullopt;
}

std::optional<std::size_t> ReadCache::fillBlock(std::uint32_t address, int unit) {
    // With all 30 blocks in use every age drops by one: the oldest goes from 0 to -1 and is free,
    // the others become 0 to 28, and the new block gets 29.
    if (fillCounter_ >= std::int32_t(kBlocks)) {
        for (auto& b : blocks_)
            if (b.age != -1) --b.age;
        --fillCounter_;
    }
    std::size_t index = 0;
    for (std::size_t i = 0; i < kBlocks; ++i) {
        if (blocks_[i].age == -1) {
            index = i;
            break;
        }
    }
    Block& b = blocks_[index];
    const std::uint32_t base = address & ~(kBlockSize - 1);
    const char access = unit == 2 ? '1' : '0';
    // Freed before the fill, so a refused fill cannot leave half-written data that holds() would
    // accept.
    b.age = -1;
    if (!fill_(base, access, b.data)) return std::nullopt;
    b.age = fillCounter_++;
    b.base = base;
    b.access = access;
    return lastHit_ = index;
}

bool ReadCache::read(std::uint32_t address, int unit, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const std::uint32_t at = address + std::uint32_t(done);
        auto index = find(at);
        if (!index) index = fillBlock(at, unit);
        if (!index) return false;
        const Block& b = blocks_[*index];
        const std::size_t offset = at - b.base;
        // Stops at the block's end: 32 bytes from 0x11F0 take 16 from block 0x1000, then 16 from
        // block 0x1200.
        const std::size_t n = std::min<std::size_t>(kBlockSize - offset, out.size() - done);
        std::copy_n(b.data.begin() + std::ptrdiff_t(offset), n, out.begin() + std::ptrdiff_t(done));
        done += n;
    }
    return true;
}

void ReadCache::clear() {
    for (auto& b : blocks_) b.age = -1;
    fillCounter_ = 0;
}

}  // namespace qel::core::control
