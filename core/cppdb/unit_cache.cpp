/*
 * Holds one rebuilt unit at a time: asking for the held unit returns it at once, asking for
 * another drops it before reading.
 */
#include "core/cppdb/unit_cache.h"

#include <new>
#include <utility>

#include "core/cppdb/unit_store.h"

namespace qel::core::cppdb {

void UnitCache::clear() {
    localScope = nullptr;
    function = nullptr;
    scope_ = nullptr;
    unitId_ = 0;
    image_.reset();  // releases what the records rebuilt, then the buffer
}

CVOnDemandFileScope* UnitCache::Load(std::uint32_t unitId, UnitStore& store) {
    if (holds(unitId)) return scope_;
    // Records handed out from the old unit end here, even when the load below fails.
    clear();
    std::optional<std::vector<char>> payload = store.load(unitId);
    if (!payload) return nullptr;
    try {
        auto image = std::make_unique<UnitImage>(std::move(*payload));
        CVOnDemandFileScope* scope = CVOnDemandFileScope::ReadUnit(*image, unitId);
        if (!scope) return nullptr;
        // Reached only after a successful rebuild, so a null scope leaves the cache empty.
        image_ = std::move(image);
        scope_ = scope;
        unitId_ = unitId;
    } catch (const std::bad_alloc&) {
        clear();
    }
    return scope_;
}

}  // namespace qel::core::cppdb
