/*
 * Keeps a use count per address, so several indicators on one byte share a single entry and a
 * single read. Each add needs a matching release, and the entry goes with its last user.
 */
#include "addins/guiio/model/watch_list.h"

#include <algorithm>

namespace qel::guiio {

void WatchList::add(std::uint32_t address) {
    for (WatchedByte& entry : entries_) {
        if (entry.address == address) {
            ++entry.useCount;
            return;
        }
    }
    // Nothing is shown for it before its first read.
    entries_.push_back({1, address, 0, false});
}

void WatchList::release(std::uint32_t address) {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [address](const WatchedByte& entry) { return entry.address == address; });
    if (it == entries_.end()) return;
    if (--it->useCount <= 0) entries_.erase(it);
}

// The pointer leads into the vector, so a later add, release or clear can invalidate it.
const WatchedByte* WatchList::find(std::uint32_t address) const {
    for (const WatchedByte& entry : entries_)
        if (entry.address == address) return &entry;
    return nullptr;
}

namespace {

void readEntry(WatchedByte& entry, const WatchList::ByteReader& read) {
    // A local takes the result, so a failed read leaves the entry's old byte in place and only
    // clears known.
    std::uint8_t byte = 0;
    if (read(entry.address, byte)) {
        entry.byte = byte;
        entry.known = true;
    } else {
        entry.known = false;
    }
}

}  // namespace

int WatchList::readAll(const ByteReader& read) {
    for (WatchedByte& entry : entries_) readEntry(entry, read);
    return int(entries_.size());
}

int WatchList::readInArea(std::uint32_t base, std::uint32_t size, const ByteReader& read) {
    int reads = 0;
    // 64 bits keep an area at the top of memory intact: 0xFFFFFF00 + 0x100 would wrap to 0 in 32.
    const std::uint64_t end = std::uint64_t(base) + size;  // one past the area
    for (WatchedByte& entry : entries_) {
        if (entry.address < base || entry.address >= end) continue;
        readEntry(entry, read);
        ++reads;
    }
    return reads;
}

}  // namespace qel::guiio
