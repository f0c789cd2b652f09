#include <array>

#include "core/loaders/dwarf1/dwarf1_handlers.h"

namespace qel::core::loaders {

namespace {

constexpr Dwarf1TagSlot skipDwarf1{Dwarf1_SkipEntry, false};
constexpr Dwarf1TagSlot plainDwarf1(Dwarf1Handler h) { return {h, false}; }
constexpr Dwarf1TagSlot scopedDwarf1(Dwarf1Handler h) { return {h, true}; }

// Indexed by tag 0x00..0x23. Entries that go to Dwarf1_SkipEntry are still
// pushed, so their children are read by their own handlers.
constexpr std::array<Dwarf1TagSlot, 0x24> kTagTable = {
    plainDwarf1(Dwarf1_Padding),                 // 0x00 padding (the walker calls it directly)
    plainDwarf1(Dwarf1_ArrayType),               // 0x01
    plainDwarf1(Dwarf1_ClassType),               // 0x02
    plainDwarf1(Dwarf1_EntryPoint),              // 0x03
    plainDwarf1(Dwarf1_EnumerationType),         // 0x04
    plainDwarf1(Dwarf1_FormalParameter),         // 0x05
    scopedDwarf1(Dwarf1_GlobalSubroutine),       // 0x06
    plainDwarf1(Dwarf1_GlobalVariable),          // 0x07
    skipDwarf1,                                  // 0x08
    skipDwarf1,                                  // 0x09
    plainDwarf1(Dwarf1_Label),                   // 0x0a
    scopedDwarf1(Dwarf1_LexicalBlock),           // 0x0b
    plainDwarf1(Dwarf1_LocalVariable),           // 0x0c
    plainDwarf1(Dwarf1_Member),                  // 0x0d
    skipDwarf1,                                  // 0x0e
    plainDwarf1(Dwarf1_PointerType),             // 0x0f
    plainDwarf1(Dwarf1_ReferenceType),           // 0x10
    scopedDwarf1(Dwarf1_CompileUnit),            // 0x11
    plainDwarf1(Dwarf1_StringType),              // 0x12
    plainDwarf1(Dwarf1_StructureType),           // 0x13
    scopedDwarf1(Dwarf1_Subroutine),             // 0x14
    plainDwarf1(Dwarf1_SubroutineType),          // 0x15
    plainDwarf1(Dwarf1_Typedef),                 // 0x16
    plainDwarf1(Dwarf1_UnionType),               // 0x17
    plainDwarf1(Dwarf1_UnspecifiedParameters),   // 0x18
    skipDwarf1,                                  // 0x19 variant
    skipDwarf1,                                  // 0x1a common_block
    skipDwarf1,                                  // 0x1b common_inclusion
    plainDwarf1(Dwarf1_Inheritance),             // 0x1c
    scopedDwarf1(Dwarf1_InlinedSubroutine),      // 0x1d
    skipDwarf1,                                  // 0x1e module
    plainDwarf1(Dwarf1_PtrToMemberType),         // 0x1f
    skipDwarf1,                                  // 0x20 set_type
    skipDwarf1,                                  // 0x21 subrange_type
    skipDwarf1,                                  // 0x22 with_stmt
    skipDwarf1,                                  // 0x23 and above
};

}  // namespace

const Dwarf1TagSlot& dwarf1TagSlot(std::uint32_t tag) { return kTagTable[dwarf1SlotTag(tag)]; }

}  // namespace qel::core::loaders
