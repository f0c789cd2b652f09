// The DWARF 1.1 reader's working state for one load: the .debug section with
// the read position of the walk, the entry stack, the compilation units the
// line readers visit afterwards and the pending member tables. One instance
// per process (dwarf1State()); every type-2 load resets it, also when the
// module has no .debug section.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/api/cppdb.h"
#include "core/loaders/elf/section_cursor.h"

namespace qel::core::loaders {

struct Dwarf1EntryItem {
    std::uint32_t tag = 0;      // the table slot that read it: above 0x22 stored as 0x23
    std::uint32_t offset = 0;   // the entry's id
    std::uint32_t sibling = 0;  // the item is removed when the walk reaches this offset
};

struct Dwarf1CompUnitInfo {
    std::string name;     // AT_name as read
    std::string compDir;  // AT_comp_dir as read
    std::uint32_t id = 0;
    std::uint32_t stmtList = 0;
    std::uint32_t srcInfo = 0xFFFFFFFFu;
    // Without AT_stmt_list the unit has no line table at all, not the one
    // at offset 0.
    bool hasStmtList = false;
};

// A record kept back until its class is registered. `owned` holds the
// record while nothing else does; a member function is named in the
// database at once, so the database holds it and `owned` stays empty.
template <class Record>
struct Dwarf1TempEntry {
    std::string name;
    Record* record = nullptr;
    std::unique_ptr<Record> owned;
    std::uint32_t owner = 0;
};

template <class Record>
using Dwarf1TempTable = std::map<std::uint32_t, Dwarf1TempEntry<Record>>;

struct Dwarf1TempTables {
    Dwarf1TempTable<CVType> memberTypes;
    Dwarf1TempTable<CVVariable> memberVariables;
    Dwarf1TempTable<CVFunction> memberFunctions;
    Dwarf1TempTable<CVVariable> staticMembers;

    void clear();
};

struct Dwarf1State {
    std::span<const std::uint8_t> section;
    ByteOrder order = ByteOrder::Little;
    // The walk's read position in the whole section; while a handler runs,
    // `entry` reads the same bytes but ends at the entry's end, so no
    // attribute can reach into the next entry.
    SectionCursor walk;
    SectionCursor entry;
    std::deque<Dwarf1EntryItem> stack;
    std::vector<Dwarf1CompUnitInfo> units;
    Dwarf1TempTables pending;
    // Type records that refer to another type, and classes given bases:
    // the end of the walk checks that no chain leads back to itself.
    std::vector<std::uint32_t> chainedTypes;
    std::vector<std::uint32_t> derivedClasses;

    void reset();
};

Dwarf1State& dwarf1State();

// Receives the reader's diagnostic texts; this system discards them.
inline void Dwarf1_Trace(const char*) {}

}  // namespace qel::core::loaders
