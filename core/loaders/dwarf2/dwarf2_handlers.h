// The entry handlers of the DWARF 2 reader and the tag table that selects
// them. A handler reads every attribute value of its entry, in the order of
// the abbreviation, so that the info position stands at the next entry when
// it returns; it may look at the scope stack (its parent is on top) but
// leaves it as it found it. A handler of a scope-opening slot opens exactly
// one database scope whenever it returns true; the walker closes it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/loaders/dwarf2/dwarf2_abbrev.h"
#include "core/loaders/dwarf2/dwarf2_state.h"

namespace qel::core::loaders {

using Dwarf2Handler = bool (*)(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs,
                               std::uint32_t entryOffset);

struct Dwarf2TagSlot {
    Dwarf2Handler handler = nullptr;
    bool closesScope = false;  // the walker ends a database scope when it removes the entry
};

// The slot for `tag`; tags above the table go to Dwarf2_SkipEntry.
const Dwarf2TagSlot& dwarf2TagSlot(std::uint32_t tag);

bool Dwarf2_NullEntry(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t entryOffset);
bool Dwarf2_SkipEntry(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t entryOffset);
bool Dwarf2_CompileUnit(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t entryOffset);
bool Dwarf2_LexicalBlock(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t entryOffset);
bool Dwarf2_TryBlock(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t entryOffset);
bool Dwarf2_CatchBlock(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t entryOffset);

#define QEL_DWARF2_RECORD_HANDLER(name) \
    bool name(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t entryOffset);
// Base and modified types, and the type entries read and dropped.
QEL_DWARF2_RECORD_HANDLER(Dwarf2_BaseType)
QEL_DWARF2_RECORD_HANDLER(Dwarf2_ConstType)
QEL_DWARF2_RECORD_HANDLER(Dwarf2_VolatileType)
QEL_DWARF2_RECORD_HANDLER(Dwarf2_PointerType)
QEL_DWARF2_RECORD_HANDLER(Dwarf2_ReferenceType)
QEL_DWARF2_RECORD_HANDLER(Dwarf2_Typedef)
QEL_DWARF2_RECORD_HANDLER(Dwarf2_PtrToMemberType)
QEL_DWARF2_RECORD_HANDLER(Dwarf2_StringType)
QEL_DWARF2_RECORD_HANDLER(Dwarf2_SetType)
QEL_DWARF2_RECORD_HANDLER(Dwarf2_FileType)
QEL_DWARF2_RECORD_HANDLER(Dwarf2_PackedType)
// Aggregates and enumerators.
QEL_DWARF2_RECORD_HANDLER(Dwarf2_ClassType)
QEL_DWARF2_RECORD_HANDLER(Dwarf2_StructureType)
QEL_DWARF2_RECORD_HANDLER(Dwarf2_UnionType)
QEL_DWARF2_RECORD_HANDLER(Dwarf2_EnumerationType)
QEL_DWARF2_RECORD_HANDLER(Dwarf2_Enumerator)
// Arrays and function types.
QEL_DWARF2_RECORD_HANDLER(Dwarf2_ArrayType)
QEL_DWARF2_RECORD_HANDLER(Dwarf2_SubrangeType)
QEL_DWARF2_RECORD_HANDLER(Dwarf2_SubroutineType)
// Functions, variables, parameters, members and base classes.
QEL_DWARF2_RECORD_HANDLER(Dwarf2_Subprogram)
QEL_DWARF2_RECORD_HANDLER(Dwarf2_Variable)
QEL_DWARF2_RECORD_HANDLER(Dwarf2_FormalParameter)
QEL_DWARF2_RECORD_HANDLER(Dwarf2_UnspecifiedParameters)
QEL_DWARF2_RECORD_HANDLER(Dwarf2_Member)
QEL_DWARF2_RECORD_HANDLER(Dwarf2_Inheritance)
#undef QEL_DWARF2_RECORD_HANDLER

}  // namespace qel::core::loaders
