// The common shape of every table of the symbol layer: records linked in
// insertion order, plus index arrays built on request and searched by halving.
// Records added after a sort are counted in the list but missing from the
// index until the next sort of that order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <vector>

namespace qel::core {

template <class Record>
struct RecordList {
    Record* first = nullptr;
    Record* last = nullptr;
    std::int32_t count = 0;

    void append(Record* record) {
        record->next = nullptr;
        if (last) last->next = record;
        else first = record;
        last = record;
        ++count;
    }
};

// One order of a table. An index that was never built (or whose build failed)
// finds nothing.
template <class Record>
class RecordIndex {
public:
    // Rebuilds the array from the list in the order `less` gives; false when
    // the array cannot be had, and then no array of this order is left.
    template <class Less>
    bool build(const RecordList<Record>& list, Less less) {
        if (!buildInOrder(list)) return false;
        std::sort(entries_->begin(), entries_->end(), less);
        return true;
    }
    // Keeps the list order as it is.
    bool buildInOrder(const RecordList<Record>& list) {
        entries_.reset();
        try {
            std::vector<Record*> entries;
            entries.reserve(static_cast<std::size_t>(list.count));
            for (Record* r = list.first; r; r = r->next) entries.push_back(r);
            entries_ = std::move(entries);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    void reset() { entries_.reset(); }

    bool exists() const { return entries_.has_value(); }
    std::span<Record* const> entries() const {
        return entries_ ? std::span<Record* const>(*entries_) : std::span<Record* const>();
    }
    std::int32_t size() const { return static_cast<std::int32_t>(entries().size()); }

    Record* nth(std::int64_t n) const {
        auto e = entries();
        return n >= 0 && static_cast<std::size_t>(n) < e.size() ? e[static_cast<std::size_t>(n)]
                                                                 : nullptr;
    }

    // Binary search; `compare(record)` is the key compared with the record
    // (negative: key smaller). Among equal records, whichever is met first.
    template <class Compare>
    Record* find(Compare compare) const {
        std::int64_t pos = findPosition(compare);
        return pos < 0 ? nullptr : entries()[static_cast<std::size_t>(pos)];
    }
    template <class Compare>
    std::int64_t findPosition(Compare compare) const {
        auto e = entries();
        std::int64_t low = 0;
        std::int64_t high = static_cast<std::int64_t>(e.size()) - 1;
        while (low <= high) {
            const std::int64_t mid = (low + high) / 2;
            const int c = compare(*e[static_cast<std::size_t>(mid)]);
            if (c == 0) return mid;
            if (c < 0) high = mid - 1;
            else low = mid + 1;
        }
        return -1;
    }

private:
    std::optional<std::vector<Record*>> entries_;
};

}  // namespace qel::core
