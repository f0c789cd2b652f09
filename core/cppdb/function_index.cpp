/*
 * Keeps two arrays: name entries, sorted only when a reader asks for them, and pairs of id and
 * unit, kept sorted at every add. Adding a name marks the name order stale, and the readers
 * restore it before they hand out a view. Such a view points into the array, so it must not be
 * used after a later add.
 */
#include "core/cppdb/function_index.h"

#include <algorithm>
#include <cstring>

namespace qel::core::cppdb {

namespace {
bool keyLess(const char* a, const char* b) { return std::strcmp(a, b) < 0; }
}  // namespace

void FunctionIndex::add(const char* key, std::uint32_t unitId, std::uint32_t functionId,
                        bool external, bool artificial) {
    byName_.push_back(Entry{key, unitId, functionId, external, artificial});
    namesSorted_ = false;
    // Readers hand ids over mostly ascending: usually an append.
    if (units_.empty() || units_.back().first < functionId) {
        units_.emplace_back(functionId, unitId);
        return;
    }
    // An id out of order goes to its sorted place: with 10 and 30 held, 20 lands between them,
    // while a second 30 changes nothing.
    auto it = std::lower_bound(units_.begin(), units_.end(), functionId,
                               [](const auto& e, std::uint32_t id) { return e.first < id; });
    if (it == units_.end() || it->first != functionId) units_.emplace(it, functionId, unitId);
}

void FunctionIndex::sortNames() {
    if (namesSorted_) return;
    // Stable, so that entries with equal keys stay in the order they were added.
    std::stable_sort(byName_.begin(), byName_.end(),
                     [](const Entry& a, const Entry& b) { return keyLess(a.key, b.key); });
    namesSorted_ = true;
}

std::span<const FunctionIndex::Entry> FunctionIndex::all() {
    sortNames();
    return byName_;
}

std::span<const FunctionIndex::Entry> FunctionIndex::named(const char* key) {
    sortNames();
    // The comparison reads only the key, so the zeros in the probe do not matter; an absent key
    // gives an empty span.
    auto [from, to] = std::equal_range(
        byName_.begin(), byName_.end(), Entry{key, 0, 0, false, false},
        [](const Entry& a, const Entry& b) { return keyLess(a.key, b.key); });
    return {from, to};
}

std::optional<std::uint32_t> FunctionIndex::unitOf(std::uint32_t functionId) const {
    auto it = std::lower_bound(units_.begin(), units_.end(), functionId,
                               [](const auto& e, std::uint32_t id) { return e.first < id; });
    if (it == units_.end() || it->first != functionId) return std::nullopt;
    return it->second;
}

}  // namespace qel::core::cppdb
