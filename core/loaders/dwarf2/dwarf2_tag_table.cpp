#include <array>

#include "core/loaders/dwarf2/dwarf2_codes.h"
#include "core/loaders/dwarf2/dwarf2_handlers.h"
#include "core/loaders/dwarf2/dwarf2_passover.h"

namespace qel::core::loaders {

namespace {

constexpr Dwarf2TagSlot skip{Dwarf2_SkipEntry, false};
constexpr Dwarf2TagSlot pending{Dwarf2_PendingEntry, false};
constexpr Dwarf2TagSlot pass(Dwarf2Handler h) { return {h, false}; }
constexpr Dwarf2TagSlot scope(Dwarf2Handler h) { return {h, true}; }

// Indexed by tag. The subprogram slot closes a scope once its handler
// opens one; until then it must not, or it would close the unit's scope.
constexpr std::array<Dwarf2TagSlot, dw::tag::last + 1> kDwarfTagTable{{
    pass(Dwarf2_NullEntry),             // 00
    pending,                            // 01 array_type
    pending,                            // 02 class_type
    pass(Dwarf2_EntryPoint),            // 03
    pending,                            // 04 enumeration_type
    pending,                            // 05 formal_parameter
    skip, skip,                         // 06, 07
    pass(Dwarf2_ImportedDeclaration),   // 08
    skip,                               // 09
    pass(Dwarf2_Label),                 // 0a
    scope(Dwarf2_LexicalBlock),         // 0b
    skip,                               // 0c
    pending,                            // 0d member
    skip,                               // 0e
    pending,                            // 0f pointer_type
    pending,                            // 10 reference_type
    scope(Dwarf2_CompileUnit),          // 11
    pending,                            // 12 string_type
    pending,                            // 13 structure_type
    skip,                               // 14
    pending,                            // 15 subroutine_type
    pending,                            // 16 typedef
    pending,                            // 17 union_type
    pending,                            // 18 unspecified_parameters
    pass(Dwarf2_Variant),               // 19
    pass(Dwarf2_CommonBlock),           // 1a
    pass(Dwarf2_CommonInclusion),       // 1b
    pending,                            // 1c inheritance
    pass(Dwarf2_InlinedSubroutine),     // 1d
    pass(Dwarf2_Module),                // 1e
    pending,                            // 1f ptr_to_member_type
    pending,                            // 20 set_type
    pending,                            // 21 subrange_type
    pass(Dwarf2_WithStmt),              // 22
    pass(Dwarf2_AccessDeclaration),     // 23
    pending,                            // 24 base_type
    scope(Dwarf2_CatchBlock),           // 25
    pending,                            // 26 const_type
    pass(Dwarf2_Constant),              // 27
    pending,                            // 28 enumerator
    pending,                            // 29 file_type
    pass(Dwarf2_Friend),                // 2a
    pass(Dwarf2_Namelist),              // 2b
    pass(Dwarf2_NamelistItem),          // 2c
    pending,                            // 2d packed_type
    pending,                            // 2e subprogram
    pass(Dwarf2_TemplateTypeParam),     // 2f
    pass(Dwarf2_TemplateValueParam),    // 30
    pass(Dwarf2_ThrownType),            // 31
    scope(Dwarf2_TryBlock),             // 32
    pass(Dwarf2_VariantPart),           // 33
    pending,                            // 34 variable
    pending,                            // 35 volatile_type
}};

}  // namespace

const Dwarf2TagSlot& dwarf2TagSlot(std::uint32_t tag) {
    return tag <= dw::tag::last ? kDwarfTagTable[tag] : skip;
}

}  // namespace qel::core::loaders
