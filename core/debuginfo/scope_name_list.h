// The names of one kind a scope defines, with their record ids: an array
// sorted by name (bytes as unsigned, a prefix first), equal names in the
// order they were added. A scope is filled while its unit loads and read
// afterwards, so names added are appended and sorted in with one merge when
// next looked for, instead of a node per name kept in order at every add.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/debuginfo/compact_array.h"
#include "core/debuginfo/name_map.h"

class UnitImage;
class UnitWriter;

class ScopeNameList {
public:
    // A program has one per scope that defines names of its kind.
    static void* operator new(std::size_t size);
    static void operator delete(void* list) noexcept;

    void add(const char* name, std::uint32_t id);
    bool empty() const { return entries_.empty(); }
    // The first id added under the name; 0 when there is none.
    std::uint32_t find(const char* name);

    // The one cursor: it stands at the end while not on a name.
    std::uint32_t first();
    std::uint32_t next();
    // The cursor to the first entry of the name, then along its equals (the
    // name found is remembered for that).
    std::uint32_t findFirst(const char* name);
    std::uint32_t findNext();

    // The same entries as an ordered map, made when first asked for and kept
    // up to date from then on, so that the pointer stays good.
    const CVNameIdMap& map();

    // The count, then each name with its id, in order.
    void write(UnitWriter& out);
    // Entries write wrote, their names pointing into the image; false at the
    // first entry that does not fit it.
    bool read(UnitImage& image);

private:
    struct Entry {
        const char* name;
        std::uint32_t id;
    };
    // What only look-ups by a reader make: most lists never have it.
    struct Extras {
        static void* operator new(std::size_t size);
        static void operator delete(void* extras) noexcept;
        std::optional<CVNameIdMap> map;
        const char* found = nullptr;  // the name findFirst stood on
    };
    static constexpr std::uint32_t kEnd = UINT32_MAX;
    void settle();
    Extras& extras();

    // Thirty-two bytes in all: a program has one per scope and kind of name.
    qel::core::debuginfo::CompactArray<Entry> entries_;
    std::uint32_t sorted_ = 0;  // entries before it are in order
    std::uint32_t cursor_ = kEnd;
    std::unique_ptr<Extras> extras_;
};
