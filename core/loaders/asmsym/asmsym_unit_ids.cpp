/*
 * Picks the database unit id for each file scope. The constructor takes a snapshot of the ids in
 * use, and forKey answers from it, remembering each moved key so that repeated calls agree.
 */
#include "core/loaders/asmsym/asmsym_unit_ids.h"

#include "core/api/cppdb.h"

namespace qel::core::loaders::asmsym {

AsmSymUnitIds::AsmSymUnitIds(const AsmSymSections& sections) {
    std::uint32_t id = 0;
    const char* name = nullptr;
    for (int more = RefDebugInfo::GetFirstCompUnit(&id, &name); more;
         more = RefDebugInfo::GetNextCompUnit(&id, &name))
        existing_.insert(id);
    taken_ = existing_;
    // Reserving ids for keys not yet asked keeps freshId off them: units {1, 2} and keys {0, 5}
    // give key 0 id 7, not 6.
    for (const auto& [key, section] : sections) taken_.insert(key + 1);
}

std::uint32_t AsmSymUnitIds::forKey(std::uint32_t key) {
    const std::uint32_t wanted = key + 1;
    if (!existing_.contains(wanted)) return wanted;
    const auto found = moved_.find(key);
    if (found != moved_.end()) return found->second;
    const std::uint32_t id = freshId();
    taken_.insert(id);
    moved_.emplace(key, id);
    return id;
}

// Above every id in use, else the lowest free one.
std::uint32_t AsmSymUnitIds::freshId() {
    // Never empty here: forKey calls this only after finding a clash.
    const std::uint32_t highest = *taken_.rbegin();
    if (highest != 0xFFFFFFFFu) return highest + 1;
    std::uint32_t id = 1;
    while (taken_.contains(id)) ++id;
    return id;
}

}  // namespace qel::core::loaders::asmsym
