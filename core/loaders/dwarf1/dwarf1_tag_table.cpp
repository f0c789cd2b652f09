#include <array>

#include "core/loaders/dwarf1/dwarf1_handlers.h"

namespace qel::core::loaders {

namespace {

constexpr Dwarf1TagSlot skip{Dwarf1_SkipEntry, false};
constexpr Dwarf1TagSlot plain(Dwarf1Handler h) { return {h, false}; }
constexpr Dwarf1TagSlot scoped(Dwarf1Handler h) { return {h, true}; }

// Indexed by tag 0x00..0x23. Entries that go to Dwarf1_SkipEntry are still
// pushed, so their children are read by their own handlers.
constexpr std::array<Dwarf1TagSlot, 0x24> kTagTable = {
    plain(Dwarf1_Padding),                 // 0x00 padding (the walker calls it directly)
    plain(Dwarf1_ArrayType),               // 0x01
    plain(Dwarf1_ClassType),               // 0x02
    plain(Dwarf1_EntryPoint),              // 0x03
    plain(Dwarf1_EnumerationType),         // 0x04
    plain(Dwarf1_FormalParameter),         // 0x05
    scoped(Dwarf1_GlobalSubroutine),       // 0x06
    plain(Dwarf1_GlobalVariable),          // 0x07
    skip,                                  // 0x08
    skip,                                  // 0x09
    plain(Dwarf1_Label),                   // 0x0a
    scoped(Dwarf1_LexicalBlock),           // 0x0b
    plain(Dwarf1_LocalVariable),           // 0x0c
    plain(Dwarf1_Member),                  // 0x0d
    skip,                                  // 0x0e
    plain(Dwarf1_PointerType),             // 0x0f
    plain(Dwarf1_ReferenceType),           // 0x10
    scoped(Dwarf1_CompileUnit),            // 0x11
    plain(Dwarf1_StringType),              // 0x12
    plain(Dwarf1_StructureType),           // 0x13
    scoped(Dwarf1_Subroutine),             // 0x14
    plain(Dwarf1_SubroutineType),          // 0x15
    plain(Dwarf1_Typedef),                 // 0x16
    plain(Dwarf1_UnionType),               // 0x17
    plain(Dwarf1_UnspecifiedParameters),   // 0x18
    skip,                                  // 0x19 variant
    skip,                                  // 0x1a common_block
    skip,                                  // 0x1b common_inclusion
    plain(Dwarf1_Inheritance),             // 0x1c
    scoped(Dwarf1_InlinedSubroutine),      // 0x1d
    skip,                                  // 0x1e module
    plain(Dwarf1_PtrToMemberType),         // 0x1f
    skip,                                  // 0x20 set_type
    skip,                                  // 0x21 subrange_type
    skip,                                  // 0x22 with_stmt
    skip,                                  // 0x23 and above
};

}  // namespace

const Dwarf1TagSlot& dwarf1TagSlot(std::uint32_t tag) { return kTagTable[dwarf1SlotTag(tag)]; }

}  // namespace qel::core::loaders
