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
#include <string_view>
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
    // Takes records gathered by the caller, in the order `less` gives.
    template <class Less>
    void adopt(std::vector<Record*> entries, Less less) {
        std::sort(entries.begin(), entries.end(), less);
        entries_ = std::move(entries);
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

namespace qel::core {

// Three-way orders for keyed indexes.
struct NumberOrder {
    template <class A, class B>
    int operator()(A a, B b) const {
        return a < b ? -1 : (a > b ? 1 : 0);
    }
};

// The exact name rule: bytes compared as unsigned, like the standard string comparison.
struct ExactNameOrder {
    int operator()(const char* a, const char* b) const;
    int operator()(std::string_view a, const char* b) const;
};

// An index whose keys sit in the array beside the records, so a search reads
// one contiguous array instead of following a pointer at every step.
template <class Record, class Key, class Order>
class KeyedIndex {
public:
    struct Slot {
        Key key;
        Record* record;
    };

    // `keyOf` gives a record's key; `tieLess` orders records with equal keys.
    template <class KeyOf, class TieLess>
    bool build(const RecordList<Record>& list, KeyOf keyOf, TieLess tieLess) {
        entries_.reset();
        try {
            std::vector<Slot> slots;
            slots.reserve(static_cast<std::size_t>(list.count));
            for (Record* r = list.first; r; r = r->next) slots.push_back(Slot{keyOf(*r), r});
            std::sort(slots.begin(), slots.end(), [&](const Slot& a, const Slot& b) {
                const int c = Order()(a.key, b.key);
                return c != 0 ? c < 0 : tieLess(*a.record, *b.record);
            });
            entries_ = std::move(slots);
        } catch (const std::bad_alloc&) {
            entries_.reset();
            return false;
        }
        return true;
    }
    template <class KeyOf>
    bool build(const RecordList<Record>& list, KeyOf keyOf) {
        return build(list, keyOf, [](const Record&, const Record&) { return false; });
    }
    void reset() { entries_.reset(); }
    bool exists() const { return entries_.has_value(); }
    std::int32_t size() const { return entries_ ? static_cast<std::int32_t>(entries_->size()) : 0; }

    Record* nth(std::int64_t n) const {
        return n >= 0 && n < size() ? (*entries_)[static_cast<std::size_t>(n)].record : nullptr;
    }

    // Binary search; among equal keys, whichever is met first.
    template <class K>
    Record* find(const K& key) const {
        if (!entries_) return nullptr;
        const Order order;
        std::int64_t low = 0;
        std::int64_t high = static_cast<std::int64_t>(entries_->size()) - 1;
        while (low <= high) {
            const std::int64_t mid = (low + high) / 2;
            const Slot& s = (*entries_)[static_cast<std::size_t>(mid)];
            const int c = order(key, s.key);
            if (c == 0) return s.record;
            if (c < 0) high = mid - 1;
            else low = mid + 1;
        }
        return nullptr;
    }

private:
    std::optional<std::vector<Slot>> entries_;
};

}  // namespace qel::core
