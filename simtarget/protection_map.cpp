/*
 * Keeps the whole address space covered by runs, each ending where the next one starts, so a
 * lookup steps back from the first run beyond the address. That needs an entry at 0, which reset
 * and set preserve.
 */
#include "simtarget/protection_map.h"

#include "simtarget/target_memory.h"

namespace qel::sim {

void ProtectionMap::reset() {
    runs_.clear();
    runs_[0] = kAll;
    base_ = 0;
}

char ProtectionMap::attributeAt(uint32_t address) const {
    auto it = runs_.upper_bound(address);
    --it;  // run 0 always exists
    return it->second;
}

void ProtectionMap::set(uint32_t first, uint32_t last, char attribute) {
    first &= kAddressMask;
    last &= kAddressMask;
    if (first > last) return;
    // Read before the erase: setting 0x1000 to 0x1FFF to '1' in an all-'7' map must bring back '7'
    // at 0x2000.
    const char after = attributeAt(last);
    runs_.erase(runs_.lower_bound(first), runs_.upper_bound(last));
    runs_[first] = attribute;
    if (last < kAddressMask && runs_.find(last + 1) == runs_.end()) runs_[last + 1] = after;
    // Neighbouring runs of one attribute are one run.
    for (auto it = runs_.begin(); it != runs_.end();) {
        auto next = std::next(it);
        // The iterator stays put after a merge, so a third equal run is joined too.
        if (next != runs_.end() && next->second == it->second) runs_.erase(next);
        else it = next;
    }
}

std::pair<uint32_t, char> ProtectionMap::runAt(uint32_t address) const {
    address &= kAddressMask;
    auto next = runs_.upper_bound(address);
    const uint32_t last = next == runs_.end() ? kAddressMask : next->first - 1;
    return {last, attributeAt(address)};
}

bool ProtectionMap::permits(uint32_t address, uint32_t bytes, BusKind kind) const {
    const int need = kind == BusKind::Write ? 2 : kind == BusKind::Fetch ? 4 : 1;
    for (uint32_t i = 0; i < bytes; ++i) {
        const char a = attributeAt((address + i) & kAddressMask);
        // A character outside '0' to '7' permits everything. '5' allows reading and fetching but
        // refuses a write, as 5 & 2 is 0.
        const int bits = (a >= '0' && a <= '7') ? a - '0' : 7;
        if ((bits & need) == 0) return false;
    }
    return true;
}

}  // namespace qel::sim
