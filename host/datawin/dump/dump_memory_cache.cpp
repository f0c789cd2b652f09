/*
 * Holds one contiguous run of target bytes for the dump view. SetWindow, Move and Refill all fetch
 * through Read, which chooses between the byte and the 16-bit core calls, and a failed read leaves
 * base, length and bytes as they were. GetByte answers from that copy without touching the target.
 * Move keeps the length, so SetWindow has to give the window its size first.
 */
#include "host/datawin/dump/dump_memory_cache.h"
#include "host/frame/app/mcu_queries.h"

#include <algorithm>

namespace qel::host {

int DumpMemoryCache::SetWindow(std::uint32_t base, std::uint32_t length) {
    const std::uint32_t oldBase = base_;
    const std::uint32_t oldLength = length_;
    base_ = base;
    length_ = length;
    // The room left is compared as highest - base against length - 1, since base + length could
    // wrap past 32 bits. With highest 0xFFFF, base 0xFFF0 and length 0x20, 0xF is below 0x1F, so
    // length_ becomes 0x10. A base above highest gives an empty window, which still counts as
    // success.
    if (length != 0 && core_.IN1_Get_mcu_info) {
        const auto highest = static_cast<std::uint32_t>(core_.IN1_Get_mcu_info(kMcuHighestAddress));
        if (base > highest)
            length_ = 0;
        else if (highest - base < length - 1)
            length_ = highest - base + 1;
    }
    std::vector<std::uint8_t> old(bytes_);
    bytes_.resize(length_);
    if (Refill()) return 1;
    // The window shows what it showed, where it showed it.
    base_ = oldBase;
    length_ = oldLength;
    bytes_ = std::move(old);
    return 0;
}

int DumpMemoryCache::Refill() {
    if (length_ == 0) return 1;
    // A separate buffer, since a failing read may already have written part of it.
    std::vector<std::uint8_t> fresh(length_);
    if (!Read(base_, length_, fresh.data())) return 0;
    std::copy(fresh.begin(), fresh.end(), bytes_.begin());
    return 1;
}

int DumpMemoryCache::Move(std::uint32_t newBase, int force) {
    const std::uint32_t oldBase = base_;
    const auto refillAt = [this, oldBase](std::uint32_t base) {
        base_ = base;
        if (Refill()) return 1;
        base_ = oldBase;
        return 0;
    };
    if (force) return refillAt(newBase);
    if (newBase == base_) return 1;
    const std::uint32_t window = length_;
    // From base 0x1000 with length 0x100 to 0x1010, d is 0x10: 0x1100 to 0x110F are read, the
    // bytes from index 0x10 on move to the front, and the new ones fill the last 0x10 places.
    if (newBase > base_ && newBase - base_ < window) {
        const std::uint32_t d = newBase - base_;
        std::vector<std::uint8_t> fresh(d);
        if (!Read(base_ + window, d, fresh.data())) return 0;
        std::copy(bytes_.begin() + d, bytes_.begin() + window, bytes_.begin());
        std::copy(fresh.begin(), fresh.end(), bytes_.begin() + (window - d));
        base_ = newBase;
        return 1;
    }
    if (newBase < base_ && base_ - newBase < window) {
        const std::uint32_t d = base_ - newBase;
        std::vector<std::uint8_t> fresh(d);
        if (!Read(newBase, d, fresh.data())) return 0;
        // Source and destination overlap and the bytes move up, so the copy runs from the end; a
        // forward copy would overwrite bytes not yet moved.
        std::copy_backward(bytes_.begin(), bytes_.begin() + (window - d), bytes_.begin() + window);
        std::copy(fresh.begin(), fresh.end(), bytes_.begin());
        base_ = newBase;
        return 1;
    }
    return refillAt(newBase);
}

std::uint8_t DumpMemoryCache::GetByte(std::uint32_t address) const {
    if (address < base_ || address - base_ >= length_) return 0;
    return bytes_[address - base_];
}

int DumpMemoryCache::SetCacheMode(int mode) {
    cacheMode_ = mode;
    // The result is dropped: if the re-read fails, the old bytes stay and the mode is changed all
    // the same.
    if (mode == 0) Refill();
    return 1;
}

int DumpMemoryCache::SetAccessSize(int size) {
    accessSize_ = size == 2 || size == 4 ? size : 1;
    return 1;
}

void DumpMemoryCache::clear() {
    length_ = 0;
    bytes_.clear();
}

int DumpMemoryCache::Read(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer) const {
    const bool cached = cacheMode_ == 1;
    const std::int32_t bus = core_.IN1_Get_mcu_info ? core_.IN1_Get_mcu_info(kMcuDataBusBits) : 0;
    // Without IN1_Get_mcu_info the bus counts as 0 bits wide, which selects the byte calls.
    if (accessSize_ == 1 || bus <= 8) {
        auto read = cached ? core_.IN1_Get_Mem : core_.IN1_Get_MemNC;
        return read && read(address, count, buffer) ? 1 : 0;
    }
    auto read = cached ? core_.IN1_Get_Mem2 : core_.IN1_Get_Mem2NC;
    if (!read) return 0;
    if ((address & 1u) == 0) return read(address, count, buffer) ? 1 : 0;
    // An odd start: the byte at address comes from the unit before it, the
    // rest from address + 1 on, into a buffer one longer so the even count
    // of the 16-bit read has room.
    if (count == 0) return 1;
    // For address 0x101 and count 4, the pair at 0x100 supplies byte 0x101 and the read at 0x102
    // supplies 0x102 to 0x105, of which the first three are kept.
    std::uint8_t unit[2] = {};
    if (!read(address - 1, 2, unit)) return 0;
    std::vector<std::uint8_t> rest(count);
    if (count > 1 && !read(address + 1, count, rest.data())) return 0;
    buffer[0] = unit[1];
    std::copy(rest.begin(), rest.begin() + (count - 1), buffer + 1);
    return 1;
}

}  // namespace qel::host
