#include <array>

#include "core/loaders/dwarf2/dwarf2_codes.h"
#include "core/loaders/dwarf2/dwarf2_handlers.h"
#include "core/loaders/dwarf2/dwarf2_passover.h"

namespace qel::core::loaders {

namespace {

constexpr Dwarf2TagSlot skip{Dwarf2_SkipEntry, false};
constexpr Dwarf2TagSlot pass(Dwarf2Handler h) { return {h, false}; }
constexpr Dwarf2TagSlot scope(Dwarf2Handler h) { return {h, true}; }

// Indexed by tag. A slot that closes a scope holds a handler that opens
// exactly one whenever it returns true.
constexpr std::array<Dwarf2TagSlot, dw::tag::last + 1> kDwarfTagTable{{
    pass(Dwarf2_NullEntry),             // 00
    pass(Dwarf2_ArrayType),             // 01 array_type
    pass(Dwarf2_ClassType),             // 02 class_type
    pass(Dwarf2_EntryPoint),            // 03
    pass(Dwarf2_EnumerationType),       // 04 enumeration_type
    pass(Dwarf2_FormalParameter),       // 05 formal_parameter
    skip, skip,                         // 06, 07
    pass(Dwarf2_ImportedDeclaration),   // 08
    skip,                               // 09
    pass(Dwarf2_Label),                 // 0a
    scope(Dwarf2_LexicalBlock),         // 0b
    skip,                               // 0c
    pass(Dwarf2_Member),                // 0d member
    skip,                               // 0e
    pass(Dwarf2_PointerType),           // 0f pointer_type
    pass(Dwarf2_ReferenceType),         // 10 reference_type
    scope(Dwarf2_CompileUnit),          // 11
    pass(Dwarf2_StringType),            // 12 string_type
    pass(Dwarf2_StructureType),         // 13 structure_type
    skip,                               // 14
    pass(Dwarf2_SubroutineType),        // 15 subroutine_type
    pass(Dwarf2_Typedef),               // 16 typedef
    pass(Dwarf2_UnionType),             // 17 union_type
    pass(Dwarf2_UnspecifiedParameters), // 18 unspecified_parameters
    pass(Dwarf2_Variant),               // 19
    pass(Dwarf2_CommonBlock),           // 1a
    pass(Dwarf2_CommonInclusion),       // 1b
    pass(Dwarf2_Inheritance),           // 1c inheritance
    pass(Dwarf2_InlinedSubroutine),     // 1d
    pass(Dwarf2_Module),                // 1e
    pass(Dwarf2_PtrToMemberType),       // 1f ptr_to_member_type
    pass(Dwarf2_SetType),               // 20 set_type
    pass(Dwarf2_SubrangeType),          // 21 subrange_type
    pass(Dwarf2_WithStmt),              // 22
    pass(Dwarf2_AccessDeclaration),     // 23
    pass(Dwarf2_BaseType),              // 24 base_type
    scope(Dwarf2_CatchBlock),           // 25
    pass(Dwarf2_ConstType),             // 26 const_type
    pass(Dwarf2_Constant),              // 27
    pass(Dwarf2_Enumerator),            // 28 enumerator
    pass(Dwarf2_FileType),              // 29 file_type
    pass(Dwarf2_Friend),                // 2a
    pass(Dwarf2_Namelist),              // 2b
    pass(Dwarf2_NamelistItem),          // 2c
    pass(Dwarf2_PackedType),            // 2d packed_type
    scope(Dwarf2_Subprogram),           // 2e subprogram
    pass(Dwarf2_TemplateTypeParam),     // 2f
    pass(Dwarf2_TemplateValueParam),    // 30
    pass(Dwarf2_ThrownType),            // 31
    scope(Dwarf2_TryBlock),             // 32
    pass(Dwarf2_VariantPart),           // 33
    pass(Dwarf2_Variable),              // 34 variable
    pass(Dwarf2_VolatileType),          // 35 volatile_type
}};

}  // namespace

const Dwarf2TagSlot& dwarf2TagSlot(std::uint32_t tag) {
    return tag <= dw::tag::last ? kDwarfTagTable[tag] : skip;
}

}  // namespace qel::core::loaders
