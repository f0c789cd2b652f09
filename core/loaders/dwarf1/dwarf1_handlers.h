// The entry handlers of the DWARF 1.1 reader and the table that selects them
// by tag. A handler is called with the entry cursor of the state standing at
// the entry's first attribute and ending at the entry's end; it reads every
// attribute, reports AT_sibling through `sibling` and builds its records.
// It may look at the entry stack (the parent is on top) but never changes
// it. A handler of a scope-closing slot opens exactly one database scope
// whenever it returns true; the walker closes it when it removes the entry.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "core/api/cppdb.h"
#include "core/loaders/dwarf1/dwarf1_codes.h"
#include "core/loaders/dwarf1/dwarf1_state.h"
#include "core/loaders/dwarf1/dwarf1_values.h"

namespace qel::core::loaders {

using Dwarf1Handler = bool (*)(Dwarf1State& s, std::uint32_t entryOffset, std::uint32_t entryEnd,
                               std::uint32_t& sibling);

struct Dwarf1TagSlot {
    Dwarf1Handler handler = nullptr;
    bool closesScope = false;
};

// The slot of `tag`; every tag above 0x22 shares the last one.
const Dwarf1TagSlot& dwarf1TagSlot(std::uint32_t tag);
// The tag as the entry stack keeps it: above 0x22 it is 0x23.
constexpr std::uint32_t dwarf1SlotTag(std::uint32_t tag) { return tag > dw1::tag::with_stmt ? dw1::tag::other : tag; }

// Reads the entry's attributes to its end. AT_sibling in FORM_REF goes to
// `sibling`; `use` gets every other code and says whether it consumed the
// value; what it leaves is skipped by its form.
template <class Use>
void Dwarf1_ReadAttributes(Dwarf1State& s, std::uint32_t& sibling, Use&& use) {
    SectionCursor& c = s.entry;
    while (!c.atEnd()) {
        const std::uint32_t code = c.u16();
        if (code == (dw1::at::sibling | dw1::form::ref)) {
            sibling = c.u32();
            continue;
        }
        if (!use(code)) Dwarf1_SkipValue(c, code);
    }
}

// The entry's parent on the stack, or null outside every entry.
const Dwarf1EntryItem* dwarf1Parent(const Dwarf1State& s);
// The parent of an entry that cannot stand outside one: 1552 without it.
const Dwarf1EntryItem& dwarf1RequiredParent(const Dwarf1State& s, std::uint32_t entryOffset);

// The inclusive range of AT_low_pc .. AT_high_pc; a high address not above
// the low one gives the empty range 1..0.
struct Dwarf1Range {
    std::uint32_t low = 1;
    std::uint32_t last = 0;
};
Dwarf1Range dwarf1Range(std::uint32_t low, std::uint32_t high);

// A type record under `id`: in the current scope without `scope`. Ids of
// the fundamental types are refused like a refusal of the database: 1585
// with `refusal`, which the caller has formatted.
void dwarf1AddType(std::unique_ptr<CVType> record, std::string_view name, std::uint32_t id,
                   std::optional<eScope> scope, const std::string& refusal);
// The same check for member types and pending types.
void dwarf1CheckTypeId(std::uint32_t id, const std::string& refusal);

[[noreturn]] void dwarf1Refused(std::string text);  // 1585
[[noreturn]] void dwarf1BadEntry(std::string text);  // 1552

// A name from the section as the database's writers take it.
inline const char* dwarf1Name(std::string_view name) { return name.data() ? name.data() : ""; }

bool Dwarf1_Padding(Dwarf1State& s, std::uint32_t entryOffset, std::uint32_t entryEnd, std::uint32_t& sibling);

#define QEL_DWARF1_HANDLER(name) \
    bool name(Dwarf1State& s, std::uint32_t entryOffset, std::uint32_t entryEnd, std::uint32_t& sibling);
QEL_DWARF1_HANDLER(Dwarf1_SkipEntry)
QEL_DWARF1_HANDLER(Dwarf1_UnspecifiedParameters)
// Units, blocks and labels.
QEL_DWARF1_HANDLER(Dwarf1_CompileUnit)
QEL_DWARF1_HANDLER(Dwarf1_LexicalBlock)
QEL_DWARF1_HANDLER(Dwarf1_Label)
// Arrays, pointers, references, strings, function types, typedefs and
// pointers to members.
QEL_DWARF1_HANDLER(Dwarf1_ArrayType)
QEL_DWARF1_HANDLER(Dwarf1_PointerType)
QEL_DWARF1_HANDLER(Dwarf1_ReferenceType)
QEL_DWARF1_HANDLER(Dwarf1_StringType)
QEL_DWARF1_HANDLER(Dwarf1_SubroutineType)
QEL_DWARF1_HANDLER(Dwarf1_Typedef)
QEL_DWARF1_HANDLER(Dwarf1_PtrToMemberType)
// Classes, structures, unions, enumerations and base classes.
QEL_DWARF1_HANDLER(Dwarf1_ClassType)
QEL_DWARF1_HANDLER(Dwarf1_StructureType)
QEL_DWARF1_HANDLER(Dwarf1_UnionType)
QEL_DWARF1_HANDLER(Dwarf1_EnumerationType)
QEL_DWARF1_HANDLER(Dwarf1_Inheritance)
// Functions.
QEL_DWARF1_HANDLER(Dwarf1_GlobalSubroutine)
QEL_DWARF1_HANDLER(Dwarf1_Subroutine)
QEL_DWARF1_HANDLER(Dwarf1_InlinedSubroutine)
QEL_DWARF1_HANDLER(Dwarf1_EntryPoint)
// Variables, parameters and data members.
QEL_DWARF1_HANDLER(Dwarf1_FormalParameter)
QEL_DWARF1_HANDLER(Dwarf1_GlobalVariable)
QEL_DWARF1_HANDLER(Dwarf1_LocalVariable)
QEL_DWARF1_HANDLER(Dwarf1_Member)
#undef QEL_DWARF1_HANDLER

}  // namespace qel::core::loaders
