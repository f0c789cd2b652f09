// The by-name order of a symbol table: its records sorted by exact name, for
// enumerations, and a hash table that leads from a name straight to the
// record a halving search of that order would answer with.
#pragma once

#include "core/symbols/indexed_list.h"
#include "core/symbols/line_aligned_array.h"

#include <string.h>  // strnlen

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

namespace qel::core {

// A name to look up, hashed once however many tables it is looked up in.
struct NameKey {
    explicit NameKey(std::string_view name) : text(name), hash(hashOf(name)) {}

    std::string_view text;
    std::uint64_t hash;

private:
    // Eight bytes at a time (the last eight overlap the ones before when the
    // length is not a multiple), the length mixed in first and every bit
    // spread over the whole word at the end, so that names which differ only
    // in their last digits still land far apart.
    static std::uint64_t hashOf(std::string_view name) {
        constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15ull;
        const char* p = name.data();
        const std::size_t n = name.size();
        std::uint64_t h = (n + 1) * kOdd;
        auto mix = [&h](std::uint64_t word) {
            h = (h ^ word) * kOdd;
            h ^= h >> 31;
        };
        if (n >= 8) {
            for (std::size_t at = 0; at + 8 < n; at += 8) mix(load(p + at, 8));
            mix(load(p + n - 8, 8));
        } else if (n >= 4) {
            mix(load(p, 4) << 32 | load(p + n - 4, 4));
        } else if (n > 0) {
            mix(std::uint64_t(static_cast<unsigned char>(p[0])) << 16 |
                std::uint64_t(static_cast<unsigned char>(p[n / 2])) << 8 | static_cast<unsigned char>(p[n - 1]));
        }
        h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
        h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
        return h ^ (h >> 31);
    }
    static std::uint64_t load(const char* p, std::size_t bytes) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, bytes);
        return word;
    }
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

// Record has a `const char* name`. A look-up reads one bucket of the hash
// table, whose cells hold the records themselves, and then compares a
// record's name: two dependent memory reads when the name is stored beside
// its record (NamedRecordArena), where a halving search over a large table
// makes a chain of them.
template <class Record>
class NameIndex {
public:
    // Rebuilds the order and the table from the list; `tieLess` orders
    // records of equal names. False when memory ran out, and then the index
    // finds nothing.
    template <class TieLess>
    bool build(const RecordList<Record>& list, TieLess tieLess) {
        reset();
        try {
            std::vector<bool> runStarts;
            const std::size_t names = sortRecords(list, tieLess, runStarts);
            buildCells(runStarts, names);
        } catch (const std::bad_alloc&) {
            reset();
            return false;
        }
        return true;
    }
    bool build(const RecordList<Record>& list) {
        return build(list, [](const Record&, const Record&) { return false; });
    }
    void reset() {
        sorted_.reset();
        buckets_ = LineAlignedArray<Bucket>();
        namesBehind_ = false;
    }
    bool exists() const { return sorted_.has_value(); }
    std::int32_t size() const { return sorted_ ? static_cast<std::int32_t>(sorted_->size()) : 0; }

    Record* nth(std::int64_t n) const {
        return n >= 0 && n < size() ? (*sorted_)[static_cast<std::size_t>(n)] : nullptr;
    }

    // Among equal names, the record a halving search of the order meets first.
    Record* find(const NameKey& key) const {
        if (buckets_.empty()) return nullptr;
        const std::uint16_t tag = tagOf(key.hash);
        for (std::size_t b = home(key.hash, buckets_.size());; b = b + 1 == buckets_.size() ? 0 : b + 1) {
            const Bucket& bucket = buckets_[b];
            for (std::size_t i = 0; i < Bucket::kCells; ++i) {
                Record* record = bucket.records[i];
                if (!record) return nullptr;
                if (bucket.tags[i] == tag && sameName(key.text, nameOf(record))) return record;
            }
        }
    }
    Record* find(std::string_view name) const { return find(NameKey(name)); }

private:
    // One cache line of six cells: a record (null: empty) and sixteen bits
    // of its name's hash, which spare the reading of nearly every record
    // whose name differs. A name goes to the first empty cell from the start
    // of its home bucket on, so most look-ups, also of names that are not
    // there, read a single line before the record.
    struct Bucket {
        static constexpr std::size_t kCells = 6;
        Record* records[kCells] = {};
        std::uint16_t tags[kCells] = {};
    };
    static_assert(sizeof(Bucket) == LineAlignedArray<Bucket>::kLine);
    static std::uint16_t tagOf(std::uint64_t hash) { return static_cast<std::uint16_t>(hash); }
    struct SortSlot {
        std::uint64_t prefix;
        Record* record;
    };

    // The stored name is read no further than its terminating zero; a text
    // with a zero inside equals no stored name.
    static bool sameName(std::string_view text, const char* stored) {
        return ::strnlen(stored, text.size() + 1) == text.size() &&
               (text.empty() || std::memcmp(text.data(), stored, text.size()) == 0);
    }

    int compareNames(const SortSlot& a, const SortSlot& b) const {
        if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
        // Equal prefixes of a name that ended within them: the same name.
        if ((a.prefix & 0xFF) == 0) return 0;
        return ExactNameOrder()(nameOf(a.record) + 8, nameOf(b.record) + 8);
    }

    // When every name is stored right behind its record (NamedRecordArena),
    // its address is known without reading the record, so the record and
    // the name are fetched side by side instead of one after the other.
    const char* nameOf(const Record* record) const {
        return namesBehind_ ? reinterpret_cast<const char*>(record + 1) : record->name;
    }

    // Fills the order; marks where each run of equal names starts and
    // returns how many names differ.
    template <class TieLess>
    std::size_t sortRecords(const RecordList<Record>& list, TieLess tieLess, std::vector<bool>& runStarts) {
        std::vector<SortSlot> slots;
        slots.reserve(static_cast<std::size_t>(list.count));
        namesBehind_ = true;
        for (Record* r = list.first; r; r = r->next) {
            slots.push_back({namePrefix(r->name), r});
            namesBehind_ = namesBehind_ && r->name == reinterpret_cast<const char*>(r + 1);
        }
        std::sort(slots.begin(), slots.end(), [&](const SortSlot& a, const SortSlot& b) {
            const int c = compareNames(a, b);
            return c != 0 ? c < 0 : tieLess(*a.record, *b.record);
        });
        std::vector<Record*> sorted;
        sorted.reserve(slots.size());
        runStarts.assign(slots.size(), false);
        std::size_t names = 0;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            sorted.push_back(slots[i].record);
            if (i == 0 || compareNames(slots[i - 1], slots[i]) != 0) {
                runStarts[i] = true;
                ++names;
            }
        }
        sorted_ = std::move(sorted);
        return names;
    }

    // About half the cells are used, so a probe seldom leaves its home bucket.
    void buildCells(const std::vector<bool>& runStarts, std::size_t names) {
        const std::vector<Record*>& sorted = *sorted_;
        if (sorted.empty()) return;
        LineAlignedArray<Bucket> buckets(names / (Bucket::kCells / 2) + 1);
        for (std::size_t first = 0; first < sorted.size();) {
            std::size_t last = first;
            while (last + 1 < sorted.size() && !runStarts[last + 1]) ++last;
            const std::uint64_t hash = NameKey(nameOf(sorted[first])).hash;
            place(buckets, hash, sorted[metFirst(first, last, sorted.size())]);
            first = last + 1;
        }
        buckets_ = std::move(buckets);
    }
    static void place(LineAlignedArray<Bucket>& buckets, std::uint64_t hash, Record* record) {
        for (std::size_t b = home(hash, buckets.size());; b = b + 1 == buckets.size() ? 0 : b + 1)
            for (std::size_t i = 0; i < Bucket::kCells; ++i)
                if (!buckets[b].records[i]) {
                    buckets[b].records[i] = record;
                    buckets[b].tags[i] = tagOf(hash);
                    return;
                }
    }

    // The halving search's path depends only on where the run of equal names
    // stands, so the position it meets first is found on positions alone.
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

    // The hash's upper half scaled to the table, without a division.
    static std::size_t home(std::uint64_t hash, std::size_t buckets) {
        if (buckets > 0xFFFFFFFFu) return static_cast<std::size_t>(hash % buckets);
        return static_cast<std::size_t>(((hash >> 32) * buckets) >> 32);
    }

    std::optional<std::vector<Record*>> sorted_;
    LineAlignedArray<Bucket> buckets_;
    bool namesBehind_ = false;
};

}  // namespace qel::core
