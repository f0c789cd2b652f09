// Attribute values of DWARF 1.1 entries, read through a cursor that ends
// where the entry (or the block being parsed) ends. Reads that would pass
// that end throw SectionOverrun; the walker turns it into CLoadError 1552
// with the offset reached. Type ids of modified types are section offsets,
// so every cursor here spans the section from its first byte.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/loaders/elf/section_cursor.h"
#include "core/loaders/load_text.h"

namespace qel::core::loaders {

// "Failed to get the AT code in the offset [0x%x]." with `offset`.
[[noreturn]] void throwDwarf1AttributeError(std::uint64_t offset);
// "Failed to get the TAG code in the offset [0x%x]." with `offset`.
[[noreturn]] void throwDwarf1TagError(std::uint64_t offset);

// A block's bytes in place; the cursor moves past them.
std::span<const std::uint8_t> Dwarf1_ReadBlock2(SectionCursor& c);
std::span<const std::uint8_t> Dwarf1_ReadBlock4(SectionCursor& c);
// A text in place, NUL-terminated inside the cursor's range.
std::string_view Dwarf1_ReadString(SectionCursor& c);

// Consumes one value by the form part of `code`; false (nothing consumed)
// for a form without a reading.
bool Dwarf1_SkipAttribute(SectionCursor& c, std::uint32_t code);
// The same, failing the load when the form has no reading.
void Dwarf1_SkipValue(SectionCursor& c, std::uint32_t code);

// An FT code as a type id: the two long long codes move to where they are
// registered, every other code stands for itself.
std::uint32_t Dwarf1_MapFundType(std::uint32_t code);

// The four type attributes. With their expected form they set `id`; the two
// plain ones skip any other form and leave `id`; the two modified ones
// require FORM_BLOCK2 (false otherwise, nothing consumed) and register the
// modifier records of their chain.
bool Dwarf1_ReadFundType(SectionCursor& c, std::uint32_t code, std::uint32_t& id);
bool Dwarf1_ReadUserDefType(SectionCursor& c, std::uint32_t code, std::uint32_t& id);
bool Dwarf1_ReadModFundType(SectionCursor& c, std::uint32_t code, std::uint32_t& id);
bool Dwarf1_ReadModUserDefType(SectionCursor& c, std::uint32_t code, std::uint32_t& id);
// Any of the four by the name part of `code`; false when `code` is none of
// them. A modified one in another form fails the load.
bool Dwarf1_ReadTypeAttribute(SectionCursor& c, std::uint32_t code, std::uint32_t& id);

}  // namespace qel::core::loaders
