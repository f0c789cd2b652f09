// The attribute readers of the record-building handlers: each reads the value
// of one attribute by the class the handler expects of it and fails the load
// with 1552 (at the offset reached) when the form is outside that class.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/loaders/dwarf2/dwarf2_attr_class.h"
#include "core/loaders/dwarf2/dwarf2_state.h"

namespace qel::core::loaders::entry {

std::uint32_t reference(Dwarf2State& s, std::uint32_t form);
// The name's bytes are followed by their terminating NUL inside the section,
// so data() can be handed on as a C string.
std::string_view name(Dwarf2State& s, std::uint32_t form);
std::int32_t constant(Dwarf2State& s, std::uint32_t form);
std::uint32_t unsignedConstant(Dwarf2State& s, std::uint32_t form);
std::uint32_t address(Dwarf2State& s, std::uint32_t form);
std::int32_t flag(Dwarf2State& s, std::uint32_t form);
// A size: any constant form, taken as an unsigned number (a one- or two-byte
// value is zero-extended).
std::uint32_t size(Dwarf2State& s, std::uint32_t form);
// A location: a block is the expression; a constant is the offset of a
// location list in .debug_loc.
struct Location {
    std::span<const std::uint8_t> block;
    bool isList = false;
    std::uint32_t listOffset = 0;
    bool empty() const { return !isList && block.empty(); }
};
Location location(Dwarf2State& s, std::uint32_t form);
// A constant's value (DW_AT_const_value) as the number its object holds: a
// constant form's value (sign-extended; the type's size cuts it again),
// DW_FORM_data8's eight bytes, or a block of at most eight bytes in the
// file's byte order. Nothing for a text or a longer block, which is read
// and dropped.
std::optional<std::uint64_t> constValue(Dwarf2State& s, std::uint32_t form);
// Reads and drops a value of the class.
void drop(Dwarf2State& s, Dwarf2AttrClass cls, std::uint32_t form);
// Reads and drops an attribute the handler does not name.
void skip(Dwarf2State& s, std::uint32_t form);

}  // namespace qel::core::loaders::entry
