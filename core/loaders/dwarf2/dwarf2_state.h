// The DWARF 2 reader's working state for one load: the sections, the read
// positions, the current unit, the scope stack of the entry walk and the
// tables the compile_unit handler leaves for the line reader. One instance
// per process (dwarf2State()); every Dwarf2_Load resets it.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "core/loaders/dwarf2/dwarf2_codes.h"
#include "core/loaders/elf/section_cursor.h"
#include "core/loaders/location_steps.h"

class CVType;

namespace qel::core::loaders {

class ElfLoadServices;

struct Dwarf2ScopeItem {
    std::uint32_t tag = 0;
    std::uint32_t offset = 0;  // the entry's offset in .debug_info: its id
};

struct Dwarf2LineUnit {
    std::uint32_t unitId = 0;
    std::uint32_t stmtList = 0;
};

struct Dwarf2State {
    SectionCursor info;
    SectionCursor abbrev;
    std::span<const std::uint8_t> str;
    std::span<const std::uint8_t> loc;
    std::span<const std::uint8_t> ranges;
    // The current unit's base address, which its location lists' addresses
    // are relative to.
    std::uint32_t unitBase = 0;
    std::uint32_t unitOffset = 0;
    // Where the current unit ends by its length field (bounded by the
    // section); the walk itself ends where its entries do.
    std::uint32_t unitEnd = 0;
    std::deque<Dwarf2ScopeItem> scopes;
    // The variables' location steps, shared among equal ones.
    SharedLocationSteps sharedSteps{dw::op::addr};
    bool arrayDimension = false;
    // The array whose dimensions the subrange entries are reading, the
    // record of its last dimension and the element type the last one takes.
    std::uint32_t arrayId = 0;
    CVType* arrayDimensionRecord = nullptr;
    std::uint32_t arrayElementType = 1;
    // The enumeration whose enumerators follow, and whether its values are
    // signed (its one- and two-byte constants are extended accordingly).
    std::uint32_t enumerationId = 0;
    bool enumerationSigned = false;
    // Ids of the records whose referenced type id the load checks for
    // chains that lead back to themselves.
    std::vector<std::uint32_t> chainedTypes;
    // Classes given base classes in this load, checked the same way.
    std::vector<std::uint32_t> derivedClasses;

    // For the line reader: units in order, unit id -> name, and line-program
    // offset -> compilation directory (names already in stored form).
    std::vector<Dwarf2LineUnit> lineUnits;
    std::map<std::uint32_t, std::string> unitNames;
    std::map<std::uint32_t, std::string> compDirs;

    void reset();
};

Dwarf2State& dwarf2State();

// Receives the reader's diagnostic texts; this system discards them.
inline void Dwarf2_Trace(const char*) {}

}  // namespace qel::core::loaders
