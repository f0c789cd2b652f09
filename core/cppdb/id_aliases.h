// Ids that answer with the records of other ids: a type definition that a
// later unit repeats exactly is read once, and the ids of the repeat (the
// type and its members) stand for the ids of the first definition. Kept as
// disjoint ranges sorted by their first id, each mapped onto a range of the
// same length; an id maps once, never through a second range.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qel::core::cppdb {

struct IdRange {
    std::uint32_t low = 0;
    std::uint32_t high = 0;    // one past the last id
    std::uint32_t target = 0;  // the id that low stands for
};

class IdAliases {
public:
    // False, with nothing changed, for an empty range, one whose target would
    // pass the last id, or one that overlaps a range already held.
    bool add(const IdRange& range) {
        if (!fits(range)) return false;
        ranges_.insert(place(range), range);
        return true;
    }
    // All the ranges or, when any of them could not be added, none.
    bool addAll(std::span<const IdRange> ranges) {
        std::vector<IdRange> sorted(ranges.begin(), ranges.end());
        std::sort(sorted.begin(), sorted.end(), [](const IdRange& a, const IdRange& b) { return a.low < b.low; });
        for (std::size_t i = 0; i < sorted.size(); ++i)
            if (!fits(sorted[i]) || (i > 0 && sorted[i - 1].high > sorted[i].low)) return false;
        // Readers give ids mostly in ascending order: most ranges go at the end.
        for (const IdRange& range : sorted) ranges_.insert(place(range), range);
        return true;
    }

    // The target of `id` among `ranges` alone.
    static std::optional<std::uint32_t> translate(std::span<const IdRange> ranges, std::uint32_t id) {
        for (const IdRange& r : ranges)
            if (id >= r.low && id < r.high) return r.target + (id - r.low);
        return std::nullopt;
    }

    // The id `id` stands for, when it lies in a range.
    std::optional<std::uint32_t> translate(std::uint32_t id) const {
        // Ranges are added as the load walks forward, so most ids asked
        // about lie at or past the last range: that answer needs no search.
        if (ranges_.empty() || id >= ranges_.back().high) return std::nullopt;
        if (id >= ranges_.back().low) return ranges_.back().target + (id - ranges_.back().low);
        const auto after = std::upper_bound(ranges_.begin(), ranges_.end(), id,
                                            [](std::uint32_t v, const IdRange& r) { return v < r.low; });
        if (after == ranges_.begin()) return std::nullopt;
        const IdRange& r = *std::prev(after);
        if (id >= r.high) return std::nullopt;
        return r.target + (id - r.low);
    }

    bool empty() const { return ranges_.empty(); }
    std::size_t size() const { return ranges_.size(); }
    void clear() { std::vector<IdRange>().swap(ranges_); }

private:
    std::vector<IdRange>::iterator place(const IdRange& range) {
        if (ranges_.empty() || ranges_.back().low < range.low) return ranges_.end();
        // A range that does not go at the end goes near it, among the ranges
        // of the unit being read: the search widens back from the end.
        std::size_t back = 1;
        while (back < ranges_.size() && !(ranges_[ranges_.size() - 1 - back].low < range.low)) back *= 2;
        const auto from = back < ranges_.size() ? ranges_.end() - static_cast<std::ptrdiff_t>(back) - 1 : ranges_.begin();
        return std::lower_bound(from, ranges_.end(), range.low,
                                [](const IdRange& r, std::uint32_t id) { return r.low < id; });
    }
    bool fits(const IdRange& range) {
        if (range.high <= range.low || std::uint64_t{range.target} + (range.high - range.low) > 0x100000000ull)
            return false;
        const auto at = place(range);
        if (at != ranges_.end() && at->low < range.high) return false;
        return at == ranges_.begin() || std::prev(at)->high <= range.low;
    }

    std::vector<IdRange> ranges_;
};

// An id map whose look-ups also answer the ids that stand for others. The
// map owns only what was put in it; an alias holds no record of its own.
template <class Map>
class AliasedIdMap : public Map {
public:
    explicit AliasedIdMap(const IdAliases& aliases) : aliases_(aliases) {}

    auto* find(std::uint32_t id) const {
        auto* record = Map::find(id);
        if (record || aliases_.empty()) return record;
        const auto target = aliases_.translate(id);
        return target ? Map::find(*target) : nullptr;
    }

private:
    const IdAliases& aliases_;
};

}  // namespace qel::core::cppdb
