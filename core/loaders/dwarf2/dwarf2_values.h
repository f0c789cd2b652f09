// Attribute values of DWARF 2 entries, read at the info position of the
// reader state by the class a handler expects. A class reader given a form
// outside its class returns false and consumes nothing. Values that would
// run past their section fail with CLoadError 1552 at the offset reached.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/loaders/dwarf2/dwarf2_state.h"

namespace qel::core::loaders {

// "Failed to get the DW_AT code in the offset [0x%x]." with `offset`.
[[noreturn]] void throwAttributeError(std::uint64_t offset);
std::string attributeErrorText(std::uint64_t offset);

bool Dwarf2_ReadConstant(Dwarf2State& s, std::uint32_t form, std::int32_t& out);
bool Dwarf2_ReadUnsigned(Dwarf2State& s, std::uint32_t form, std::uint32_t& out);
bool Dwarf2_ReadAddress(Dwarf2State& s, std::uint32_t form, std::uint32_t& out);
// The id (entry offset from the start of .debug_info) of the entry named;
// a reference outside .debug_info fails with 1552.
bool Dwarf2_ReadReference(Dwarf2State& s, std::uint32_t form, std::uint32_t& out);
// string in place, or strp from .debug_str (bounded by that section).
bool Dwarf2_ReadString(Dwarf2State& s, std::uint32_t form, std::string_view& out);
// The block's bytes, inside .debug_info.
bool Dwarf2_ReadBlock(Dwarf2State& s, std::uint32_t form, std::span<const std::uint8_t>& out);
bool Dwarf2_ReadFlag(Dwarf2State& s, std::uint32_t form, std::int32_t& out);

// Consumes one value of any supported form; false (nothing consumed) for a
// form the reader does not support.
bool Dwarf2_SkipForm(Dwarf2State& s, std::uint32_t form);
// The handlers' skip of an attribute they do not use: 1552 for a form the
// reader does not support.
void Dwarf2_SkipValue(Dwarf2State& s, std::uint32_t form);

}  // namespace qel::core::loaders
