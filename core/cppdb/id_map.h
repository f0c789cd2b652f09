// Records by id in sorted arrays: readers hand records over mostly in
// ascending id (offsets in the debugging information), so an entry is
// usually appended; an out-of-order id is inserted at its place. Ids and
// records stand in two arrays side by side, twelve bytes an entry instead of
// a padded pair of sixteen, and a search reads the ids alone.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace qel::core::cppdb {

template <class Record>
class IdMap {
public:
    Record* find(std::uint32_t id) const {
        const std::size_t at = lowerBound(id);
        return at < ids_.size() && ids_[at] == id ? records_[at] : nullptr;
    }

    // Stores the record under the id and returns what was stored there
    // before (null when the id is new).
    Record* put(std::uint32_t id, Record* record) {
        std::size_t at = ids_.size();
        if (!ids_.empty() && ids_.back() >= id) {
            at = lowerBound(id);
            if (ids_[at] == id) return std::exchange(records_[at], record);
        }
        // Should the second array fail to grow, the first gives its entry back.
        records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(at), record);
        try {
            ids_.insert(ids_.begin() + static_cast<std::ptrdiff_t>(at), id);
        } catch (...) {
            records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(at));
            throw;
        }
        return nullptr;
    }

    bool empty() const { return ids_.empty(); }
    std::size_t size() const { return ids_.size(); }
    std::uint32_t lastId() const { return ids_.empty() ? 0 : ids_.back(); }
    // The records in ascending id.
    std::span<Record* const> records() const { return records_; }
    void clear() {
        std::vector<std::uint32_t>().swap(ids_);
        std::vector<Record*>().swap(records_);
    }

private:
    std::size_t lowerBound(std::uint32_t id) const {
        return static_cast<std::size_t>(std::lower_bound(ids_.begin(), ids_.end(), id) - ids_.begin());
    }

    std::vector<std::uint32_t> ids_;
    std::vector<Record*> records_;
};

}  // namespace qel::core::cppdb
