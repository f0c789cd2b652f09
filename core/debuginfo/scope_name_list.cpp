#include "core/debuginfo/scope_name_list.h"

#include <algorithm>

#include "core/debuginfo/block_arena.h"
#include "core/debuginfo/name_map_io.h"

#include "core/debuginfo/unit_image.h"
#include "core/debuginfo/unit_writer.h"

namespace {
// Names added since the last merge that a look-up reads one by one before
// it merges them in.
constexpr std::uint32_t kUnmergedScan = 16;
// Names added since the last merge that are put in order one by one.
constexpr long kInsertionSortLength = 16;
}  // namespace

using qel::core::debuginfo::BlockArena;

namespace {
// What a list makes comes from the arena it lies in, if any, so that the
// arena's release takes it along: a look-up after a load makes its ordered
// map in the loaded program's arena, not in the pools.
BlockArena* arenaHolding(const void* list) {
    BlockArena* arena = BlockArena::existing();
    return arena && arena->holds(list) ? arena : nullptr;
}
}  // namespace

void* ScopeNameList::operator new(std::size_t size) { return qel::core::debuginfo::takeSmallBlock(size); }

void ScopeNameList::operator delete(void* list) noexcept {
    qel::core::debuginfo::giveSmallBlock(list, sizeof(ScopeNameList));
}

void* ScopeNameList::Extras::operator new(std::size_t size) {
    static_assert(sizeof(Extras) <= qel::core::debuginfo::kLargestPooledBlock);
    return qel::core::debuginfo::takeSmallBlock(size);
}

void ScopeNameList::Extras::operator delete(void* extras) noexcept {
    qel::core::debuginfo::giveSmallBlock(extras, sizeof(Extras));
}

void ScopeNameList::add(const char* name, std::uint32_t id) {
    const BlockArena::Use owner(arenaHolding(this));
    entries_.push_back({name, id});
    if (extras_ && extras_->map) extras_->map->emplace(name, id);
}

ScopeNameList::Extras& ScopeNameList::extras() {
    if (!extras_) {
        const BlockArena::Use owner(arenaHolding(this));
        extras_.reset(new Extras);
    }
    return *extras_;
}

// Both parts are in order and the merge keeps equal names of the earlier
// part first, so equal names stay in the order they were added. Names mostly
// come in order or in short runs: an ordered part costs one pass, a short one
// an insertion sort, and neither takes a buffer from the heap (every scope of
// every unit is settled when its unit is saved).
void ScopeNameList::settle() {
    if (sorted_ == entries_.size()) return;
    const auto less = [](const Entry& a, const Entry& b) { return NameLess()(a.name, b.name); };
    const auto begin = entries_.begin();
    const auto middle = begin + sorted_;
    const auto end = entries_.end();
    if (end - middle <= kInsertionSortLength) {
        // Each entry moves before those strictly greater only: stable.
        for (auto it = middle + 1; it < end; ++it)
            for (auto at = it; at != middle && less(*at, *(at - 1)); --at) std::iter_swap(at, at - 1);
    } else if (!std::is_sorted(middle, end, less)) {
        std::stable_sort(middle, end, less);
    }
    if (middle != begin && less(*middle, *(middle - 1))) std::inplace_merge(begin, middle, end, less);
    sorted_ = static_cast<std::uint32_t>(entries_.size());
}

std::uint32_t ScopeNameList::find(const char* name) {
    if (entries_.size() - sorted_ > kUnmergedScan) settle();
    const char* key = name ? name : "";
    const auto sortedEnd = entries_.begin() + sorted_;
    const auto it = std::lower_bound(entries_.begin(), sortedEnd, key,
                                     [](const Entry& e, const char* k) { return NameLess()(e.name, k); });
    if (it != sortedEnd && sameName(it->name, name)) return it->id;
    // Entries not merged yet were all added after the sorted ones.
    for (auto rest = sortedEnd; rest != entries_.end(); ++rest)
        if (sameName(rest->name, name)) return rest->id;
    return 0;
}

std::uint32_t ScopeNameList::first() {
    settle();
    cursor_ = entries_.empty() ? kEnd : 0;
    return cursor_ == kEnd ? 0 : entries_[cursor_].id;
}

std::uint32_t ScopeNameList::next() {
    if (cursor_ == kEnd) return 0;
    if (++cursor_ >= entries_.size()) {
        cursor_ = kEnd;
        return 0;
    }
    return entries_[cursor_].id;
}

std::uint32_t ScopeNameList::findFirst(const char* name) {
    settle();
    const char*& stored = extras().found;
    stored = nullptr;
    const char* key = name ? name : "";
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                     [](const Entry& e, const char* k) { return NameLess()(e.name, k); });
    if (it == entries_.end() || !sameName(it->name, name)) {
        cursor_ = kEnd;
        return 0;
    }
    cursor_ = static_cast<std::uint32_t>(it - entries_.begin());
    stored = it->name;
    return it->id;
}

// A name that differs leaves the cursor on it, as the end of its equals.
std::uint32_t ScopeNameList::findNext() {
    const char* stored = extras_ ? extras_->found : nullptr;
    if (!stored) return 0;
    next();
    if (cursor_ == kEnd) return 0;
    return sameName(entries_[cursor_].name, stored) ? entries_[cursor_].id : 0;
}

const CVNameIdMap& ScopeNameList::map() {
    std::optional<CVNameIdMap>& made = extras().map;
    if (!made) {
        settle();
        const BlockArena::Use owner(arenaHolding(this));
        CVNameIdMap map;
        for (const Entry& e : entries_) map.emplace_hint(map.end(), e.name, e.id);
        made.emplace(std::move(map));
    }
    return *made;
}

void ScopeNameList::write(UnitWriter& out) {
    settle();
    out.u32(entries_.size());
    for (const Entry& e : entries_) {
        out.text(e.name);
        out.u32(e.id);
    }
}

bool ScopeNameList::read(UnitImage& image) {
    std::uint32_t count = 0;
    if (!image.readCount(kNameEntryMinSize, count)) return false;
    entries_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const char* name = nullptr;
        std::uint32_t id = 0;
        if (!image.readText(name) || !image.readU32(id)) return false;
        entries_.push_back({name, id});
    }
    // Written in order; an image from elsewhere is put in order all the same.
    sorted_ = 0;
    settle();
    return true;
}
