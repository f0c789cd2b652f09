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
#include <type_traits>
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

// The first eight bytes of a name as one number, the first byte highest and
// the bytes past the name's end zero: two names whose prefixes differ are in
// the order of their prefixes, so most comparisons of a sort are decided
// without reading the names.
inline std::uint64_t namePrefix(const char* name) {
    std::uint64_t bits = 0;
    int i = 0;
    for (; i < 8 && name[i]; ++i) bits = bits << 8 | static_cast<unsigned char>(name[i]);
    return i > 0 ? bits << (8 * (8 - i)) : 0;
}

// An index whose keys sit in the array beside the records, so a search reads
// one contiguous array instead of following a pointer at every step. Names
// also keep their prefix there (namePrefix), and every comparison gives what
// the order's own would, so a sort goes exactly as it would without.
template <class Record, class Key, class Order>
class KeyedIndex {
    static constexpr bool kPrefixed = std::is_same_v<Key, const char*> && std::is_same_v<Order, ExactNameOrder>;
    struct NoPrefix {};

public:
    struct Slot {
        Key key;
        Record* record;
        [[no_unique_address]] std::conditional_t<kPrefixed, std::uint64_t, NoPrefix> prefix{};
    };

    // `keyOf` gives a record's key; `tieLess` orders records with equal keys.
    template <class KeyOf, class TieLess>
    bool build(const RecordList<Record>& list, KeyOf keyOf, TieLess tieLess) {
        entries_.reset();
        try {
            std::vector<Slot> slots;
            slots.reserve(static_cast<std::size_t>(list.count));
            for (Record* r = list.first; r; r = r->next) {
                Slot slot{keyOf(*r), r};
                if constexpr (kPrefixed) slot.prefix = namePrefix(slot.key);
                slots.push_back(slot);
            }
            std::sort(slots.begin(), slots.end(), [&](const Slot& a, const Slot& b) {
                const int c = compareSlots(a, b);
                return c != 0 ? c < 0 : tieLess(*a.record, *b.record);
            });
            entries_ = std::move(slots);
            if constexpr (kPrefixed) buildNameTable();
        } catch (const std::bad_alloc&) {
            entries_.reset();
            std::vector<std::uint64_t>().swap(byHash_);
            return false;
        }
        return true;
    }
    template <class KeyOf>
    bool build(const RecordList<Record>& list, KeyOf keyOf) {
        return build(list, keyOf, [](const Record&, const Record&) { return false; });
    }
    void reset() {
        entries_.reset();
        std::vector<std::uint64_t>().swap(byHash_);
    }
    bool exists() const { return entries_.has_value(); }
    std::int32_t size() const { return entries_ ? static_cast<std::int32_t>(entries_->size()) : 0; }

    Record* nth(std::int64_t n) const {
        return n >= 0 && n < size() ? (*entries_)[static_cast<std::size_t>(n)].record : nullptr;
    }

    // Binary search; among equal keys, whichever is met first.
    template <class K>
    Record* find(const K& key) const {
        if (!entries_) return nullptr;
        if constexpr (kPrefixed) return findName(std::string_view(key));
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
    // Names are hashed once more in a table of positions, so that a look-up
    // by name costs about what one by number does. Of equal names the table
    // keeps the one the halving search would meet first: the search's path
    // depends only on where the run of equals stands, so it is followed on
    // positions alone.
    static std::uint64_t hashOf(std::string_view name) {
        std::uint64_t h = 14695981039346656037ull;
        for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return h;
    }
    static std::size_t metFirst(std::size_t first, std::size_t last, std::size_t count) {
        std::int64_t low = 0;
        std::int64_t high = static_cast<std::int64_t>(count) - 1;
        while (low <= high) {
            const std::int64_t mid = (low + high) / 2;
            if (mid < static_cast<std::int64_t>(first)) low = mid + 1;
            else if (mid > static_cast<std::int64_t>(last)) high = mid - 1;
            else return static_cast<std::size_t>(mid);
        }
        return first;
    }
    // A cell: the hash's upper half, then the position plus one; 0 is empty.
    void buildNameTable() {
        std::vector<std::uint64_t>().swap(byHash_);
        const auto& slots = *entries_;
        if (slots.empty() || slots.size() >= 0xFFFFFFFFu) return;
        std::size_t names = 0;
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (i == 0 || compareSlots(slots[i - 1], slots[i]) != 0) ++names;
        std::size_t capacity = 16;
        while (capacity < names + names / 3) capacity *= 2;
        std::vector<std::uint64_t> table(capacity, 0);
        for (std::size_t first = 0; first < slots.size();) {
            std::size_t last = first;
            while (last + 1 < slots.size() && compareSlots(slots[first], slots[last + 1]) == 0) ++last;
            const std::uint64_t h = hashOf(slots[first].key);
            const std::size_t at = metFirst(first, last, slots.size());
            for (std::size_t cell = h & (capacity - 1);; cell = (cell + 1) & (capacity - 1))
                if (table[cell] == 0) {
                    table[cell] = (h & 0xFFFFFFFF00000000ull) | (at + 1);
                    break;
                }
            first = last + 1;
        }
        byHash_ = std::move(table);
    }
    Record* findName(std::string_view name) const {
        if (byHash_.empty()) return nullptr;
        const std::uint64_t h = hashOf(name);
        const std::size_t mask = byHash_.size() - 1;
        for (std::size_t cell = h & mask;; cell = (cell + 1) & mask) {
            const std::uint64_t entry = byHash_[cell];
            if (entry == 0) return nullptr;
            if ((entry & 0xFFFFFFFF00000000ull) != (h & 0xFFFFFFFF00000000ull)) continue;
            const Slot& s = (*entries_)[static_cast<std::size_t>(entry & 0xFFFFFFFFu) - 1];
            if (Order()(name, s.key) == 0) return s.record;
        }
    }

    static int compareSlots(const Slot& a, const Slot& b) {
        if constexpr (kPrefixed) {
            if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
            // Equal prefixes of a name that ended within them: the same name.
            if (a.prefix == 0 || (a.prefix & 0xFF) == 0) return 0;
        }
        return Order()(a.key, b.key);
    }

    std::optional<std::vector<Slot>> entries_;
    std::vector<std::uint64_t> byHash_;  // names only
};

}  // namespace qel::core
