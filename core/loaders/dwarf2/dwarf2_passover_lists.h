// The attributes that the handlers of entries read and pass over check by
// class; every other attribute of those entries is skipped by form.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/loaders/dwarf2/dwarf2_codes.h"

namespace qel::core::loaders {

enum class Dwarf2AttrClass {
    Reference,         // ref_addr, ref1, ref2, ref4
    String,            // string, strp
    Address,           // addr
    SignedConstant,    // data1, data2 (sign-extended), data4, sdata, udata
    UnsignedConstant,  // data1, data2, data4, udata
    ConstantOrBlock,   // an unsigned constant or a block
    Block,             // block1, block2, block4, block
    Flag,              // data1 or flag
    ConstantStringOrBlock,
};

struct Dwarf2KnownAttr {
    std::uint32_t attribute;
    Dwarf2AttrClass cls;
};

namespace passover {
using C = Dwarf2AttrClass;
namespace at = dw::at;

inline constexpr Dwarf2KnownAttr kImportedDeclaration[] = {
    {at::sibling, C::Reference}, {at::name, C::String}, {at::import, C::Reference},
    {at::start_scope, C::UnsignedConstant}, {at::accessibility, C::UnsignedConstant},
    {at::decl_column, C::SignedConstant}, {at::decl_file, C::SignedConstant}, {at::decl_line, C::SignedConstant}};
inline constexpr Dwarf2KnownAttr kVariant[] = {
    {at::sibling, C::Reference}, {at::discr_value, C::UnsignedConstant}, {at::abstract_origin, C::Reference},
    {at::decl_column, C::SignedConstant}, {at::decl_file, C::SignedConstant}, {at::decl_line, C::SignedConstant},
    {at::declaration, C::Flag}, {at::discr_list, C::Block}};
inline constexpr Dwarf2KnownAttr kCommonBlock[] = {
    {at::sibling, C::Reference}, {at::location, C::ConstantOrBlock}, {at::name, C::String},
    {at::visibility, C::UnsignedConstant}, {at::decl_column, C::SignedConstant},
    {at::decl_file, C::SignedConstant}, {at::decl_line, C::SignedConstant}, {at::declaration, C::Flag}};
inline constexpr Dwarf2KnownAttr kCommonInclusion[] = {
    {at::sibling, C::Reference}, {at::visibility, C::UnsignedConstant},
    {at::common_reference, C::Reference}, {at::declaration, C::Flag}};
inline constexpr Dwarf2KnownAttr kModule[] = {
    {at::sibling, C::Reference}, {at::name, C::String}, {at::low_pc, C::Address}, {at::high_pc, C::Address},
    {at::visibility, C::UnsignedConstant}, {at::accessibility, C::UnsignedConstant},
    {at::decl_column, C::SignedConstant}, {at::decl_file, C::SignedConstant}, {at::decl_line, C::SignedConstant},
    {at::declaration, C::Flag}, {at::priority, C::Reference}, {at::segment, C::ConstantOrBlock}};
inline constexpr Dwarf2KnownAttr kWithStmt[] = {
    {at::sibling, C::Reference}, {at::location, C::ConstantOrBlock}, {at::low_pc, C::Address},
    {at::high_pc, C::Address}, {at::visibility, C::UnsignedConstant}, {at::accessibility, C::UnsignedConstant},
    {at::address_class, C::SignedConstant}, {at::declaration, C::Flag}, {at::segment, C::ConstantOrBlock},
    {at::type, C::Reference}};
inline constexpr Dwarf2KnownAttr kAccessDeclaration[] = {
    {at::sibling, C::Reference}, {at::name, C::String}, {at::accessibility, C::UnsignedConstant},
    {at::decl_column, C::SignedConstant}, {at::decl_file, C::SignedConstant}, {at::decl_line, C::SignedConstant}};
inline constexpr Dwarf2KnownAttr kFriend[] = {
    {at::sibling, C::Reference}, {at::abstract_origin, C::Reference}, {at::decl_column, C::SignedConstant},
    {at::decl_file, C::SignedConstant}, {at::decl_line, C::SignedConstant}, {at::friend_, C::Reference}};
inline constexpr Dwarf2KnownAttr kNamelist[] = {
    {at::sibling, C::Reference}, {at::visibility, C::UnsignedConstant}, {at::abstract_origin, C::Reference},
    {at::accessibility, C::UnsignedConstant}, {at::decl_column, C::SignedConstant},
    {at::decl_file, C::SignedConstant}, {at::decl_line, C::SignedConstant}, {at::declaration, C::Flag}};
inline constexpr Dwarf2KnownAttr kNamelistItem[] = {
    {at::sibling, C::Reference}, {at::decl_column, C::SignedConstant}, {at::decl_file, C::SignedConstant},
    {at::decl_line, C::SignedConstant}, {at::namelist_item, C::Block}};
inline constexpr Dwarf2KnownAttr kTemplateTypeParam[] = {
    {at::sibling, C::Reference}, {at::name, C::String}, {at::decl_column, C::SignedConstant},
    {at::decl_file, C::SignedConstant}, {at::decl_line, C::SignedConstant}, {at::type, C::Reference}};
inline constexpr Dwarf2KnownAttr kTemplateValueParam[] = {
    {at::sibling, C::Reference}, {at::name, C::String}, {at::const_value, C::ConstantStringOrBlock},
    {at::decl_column, C::SignedConstant}, {at::decl_file, C::SignedConstant},
    {at::decl_line, C::SignedConstant}, {at::type, C::Reference}};
inline constexpr Dwarf2KnownAttr kThrownType[] = {
    {at::sibling, C::Reference}, {at::decl_column, C::SignedConstant}, {at::decl_file, C::SignedConstant},
    {at::decl_line, C::SignedConstant}, {at::type, C::Reference}};
inline constexpr Dwarf2KnownAttr kVariantPart[] = {
    {at::sibling, C::Reference}, {at::discr, C::Reference}, {at::abstract_origin, C::Reference},
    {at::decl_column, C::SignedConstant}, {at::decl_file, C::SignedConstant}, {at::decl_line, C::SignedConstant},
    {at::declaration, C::Flag}, {at::type, C::Reference}};
inline constexpr Dwarf2KnownAttr kInlinedSubroutine[] = {
    {at::sibling, C::Reference}, {at::low_pc, C::Address}, {at::high_pc, C::Address},
    {at::return_addr, C::ConstantOrBlock}, {at::start_scope, C::UnsignedConstant},
    {at::abstract_origin, C::Reference}, {at::decl_column, C::SignedConstant},
    {at::decl_file, C::SignedConstant}, {at::decl_line, C::SignedConstant}, {at::segment, C::ConstantOrBlock}};
inline constexpr Dwarf2KnownAttr kEntryPoint[] = {
    {at::sibling, C::Reference}, {at::name, C::String}, {at::low_pc, C::Address},
    {at::return_addr, C::ConstantOrBlock}, {at::address_class, C::SignedConstant},
    {at::segment, C::ConstantOrBlock}, {at::static_link, C::ConstantOrBlock}};
inline constexpr Dwarf2KnownAttr kLabel[] = {
    {at::sibling, C::Reference}, {at::name, C::String}, {at::low_pc, C::Address},
    {at::start_scope, C::UnsignedConstant}, {at::abstract_origin, C::Reference}, {at::segment, C::ConstantOrBlock}};
inline constexpr Dwarf2KnownAttr kConstant[] = {
    {at::sibling, C::Reference}, {at::name, C::String}, {at::visibility, C::UnsignedConstant},
    {at::start_scope, C::UnsignedConstant}, {at::accessibility, C::UnsignedConstant},
    {at::decl_column, C::SignedConstant}, {at::decl_file, C::SignedConstant}, {at::decl_line, C::SignedConstant},
    {at::declaration, C::Flag}, {at::external, C::Flag}, {at::type, C::Reference}};
}  // namespace passover

}  // namespace qel::core::loaders
