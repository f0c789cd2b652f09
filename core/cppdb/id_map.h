// Records by id in one sorted array: readers hand records over mostly in
// ascending id (offsets in the debugging information), so an entry is
// usually appended; an out-of-order id is inserted at its place. One array
// per kind instead of one heap node per record.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace qel::core::cppdb {

template <class Record>
class IdMap {
public:
    using Entry = std::pair<std::uint32_t, Record*>;

    Record* find(std::uint32_t id) const {
        auto it = lowerBound(id);
        return it != entries_.end() && it->first == id ? it->second : nullptr;
    }

    // Stores the record under the id and returns what was stored there
    // before (null when the id is new).
    Record* put(std::uint32_t id, Record* record) {
        if (entries_.empty() || entries_.back().first < id) {
            entries_.emplace_back(id, record);
            return nullptr;
        }
        auto it = lowerBound(id);
        if (it != entries_.end() && it->first == id) return std::exchange(it->second, record);
        entries_.emplace(it, id, record);
        return nullptr;
    }

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    std::uint32_t lastId() const { return entries_.empty() ? 0 : entries_.back().first; }
    const std::vector<Entry>& entries() const { return entries_; }
    void clear() { std::vector<Entry>().swap(entries_); }

private:
    typename std::vector<Entry>::const_iterator lowerBound(std::uint32_t id) const {
        return std::lower_bound(entries_.begin(), entries_.end(), id,
                                [](const Entry& e, std::uint32_t key) { return e.first < key; });
    }
    typename std::vector<Entry>::iterator lowerBound(std::uint32_t id) {
        return std::lower_bound(entries_.begin(), entries_.end(), id,
                                [](const Entry& e, std::uint32_t key) { return e.first < key; });
    }

    std::vector<Entry> entries_;
};

}  // namespace qel::core::cppdb
