// The DWARF 1.1 codes the reader relies on: tags, attribute names (the code
// with its form bits cleared), forms, fundamental types, type modifiers,
// subscript formats and location atoms.
#pragma once

#include <cstdint>

namespace qel::core::loaders::dw1 {

namespace tag {
// Names the numbers that the entry handlers compare with what they read from the section. An
// attribute code is a 16-bit word with the name in the upper twelve bits and the form in the
// lowest four, so handlers match either name | form, when they accept one encoding, or
// nameOf(code), when the form does not matter. Fundamental type codes double as type ids, which is
// why the two wide long long codes have small ids of their own. Ids from entries are section
// offsets and must stay clear of that low range.
inline constexpr std::uint32_t padding = 0x00;
inline constexpr std::uint32_t array_type = 0x01;
inline constexpr std::uint32_t class_type = 0x02;
inline constexpr std::uint32_t entry_point = 0x03;
inline constexpr std::uint32_t enumeration_type = 0x04;
inline constexpr std::uint32_t formal_parameter = 0x05;
inline constexpr std::uint32_t global_subroutine = 0x06;
inline constexpr std::uint32_t global_variable = 0x07;
inline constexpr std::uint32_t label = 0x0a;
inline constexpr std::uint32_t lexical_block = 0x0b;
inline constexpr std::uint32_t local_variable = 0x0c;
inline constexpr std::uint32_t member = 0x0d;
inline constexpr std::uint32_t pointer_type = 0x0f;
inline constexpr std::uint32_t reference_type = 0x10;
inline constexpr std::uint32_t compile_unit = 0x11;
inline constexpr std::uint32_t string_type = 0x12;
inline constexpr std::uint32_t structure_type = 0x13;
inline constexpr std::uint32_t subroutine = 0x14;
inline constexpr std::uint32_t subroutine_type = 0x15;
// The trailing underscore, here and on other names below, keeps clear of a C++ keyword.
inline constexpr std::uint32_t typedef_ = 0x16;
inline constexpr std::uint32_t union_type = 0x17;
inline constexpr std::uint32_t unspecified_parameters = 0x18;
inline constexpr std::uint32_t inheritance = 0x1c;
inline constexpr std::uint32_t inlined_subroutine = 0x1d;
inline constexpr std::uint32_t ptr_to_member_type = 0x1f;
// The last tag with a slot of its own; dwarf1SlotTag compares against it, so 0x22 stays 0x22 while
// 0x23 and 0x4000 both become other.
inline constexpr std::uint32_t with_stmt = 0x22;
// Every tag above with_stmt shares this slot.
inline constexpr std::uint32_t other = 0x23;
}  // namespace tag

namespace at {
// The low four bits of these names are zero, leaving room for a form: sibling | ref is 0x0010 | 2
// = 0x0012.
inline constexpr std::uint32_t sibling = 0x0010;
inline constexpr std::uint32_t location = 0x0020;
inline constexpr std::uint32_t name = 0x0030;
inline constexpr std::uint32_t fund_type = 0x0050;
inline constexpr std::uint32_t mod_fund_type = 0x0060;
inline constexpr std::uint32_t user_def_type = 0x0070;
inline constexpr std::uint32_t mod_u_d_type = 0x0080;
inline constexpr std::uint32_t ordering = 0x0090;
// Array entries take this only as a block2; under another form the array handler throws instead of
// skipping it.
inline constexpr std::uint32_t subscr_data = 0x00a0;
inline constexpr std::uint32_t byte_size = 0x00b0;
inline constexpr std::uint32_t bit_offset = 0x00c0;
inline constexpr std::uint32_t bit_size = 0x00d0;
inline constexpr std::uint32_t element_list = 0x00f0;
inline constexpr std::uint32_t stmt_list = 0x0100;
inline constexpr std::uint32_t low_pc = 0x0110;
inline constexpr std::uint32_t high_pc = 0x0120;
inline constexpr std::uint32_t language = 0x0130;
inline constexpr std::uint32_t member = 0x0140;
inline constexpr std::uint32_t string_length = 0x0190;
inline constexpr std::uint32_t comp_dir = 0x01b0;
inline constexpr std::uint32_t containing_type = 0x01d0;
inline constexpr std::uint32_t friends = 0x01f0;
inline constexpr std::uint32_t inline_ = 0x0200;
// This one, protected_, public_ and virtual_ work as flags in the inheritance handler: being there
// is what counts, and the value is skipped.
inline constexpr std::uint32_t private_ = 0x0240;
inline constexpr std::uint32_t producer = 0x0250;
inline constexpr std::uint32_t protected_ = 0x0260;
inline constexpr std::uint32_t prototyped = 0x0270;
inline constexpr std::uint32_t public_ = 0x0280;
inline constexpr std::uint32_t return_addr = 0x02a0;
inline constexpr std::uint32_t abstract_origin = 0x02b0;
inline constexpr std::uint32_t start_scope = 0x02c0;
inline constexpr std::uint32_t stride_size = 0x02e0;
inline constexpr std::uint32_t virtual_ = 0x0300;
inline constexpr std::uint32_t sf_names = 0x8000;
inline constexpr std::uint32_t src_info = 0x8010;
// A vendor's spelling of src_info, read the same way.
inline constexpr std::uint32_t src_info_vendor = 0x8100;
}  // namespace at

namespace form {
// The form tells how many bytes a value takes, so an attribute nobody wants can still be stepped
// over. It must fit in the four bits that formOf keeps.
inline constexpr std::uint32_t addr = 1;
inline constexpr std::uint32_t ref = 2;
inline constexpr std::uint32_t block2 = 3;
inline constexpr std::uint32_t block4 = 4;
inline constexpr std::uint32_t data2 = 5;
inline constexpr std::uint32_t data4 = 6;
inline constexpr std::uint32_t data8 = 7;
inline constexpr std::uint32_t string = 8;
}  // namespace form

// Clears the form bits, and anything above 16 bits: 0x0038 gives 0x0030, the attribute name.
constexpr std::uint32_t nameOf(std::uint32_t code) { return code & 0xfff0u; }
// The other half of the code: 0x0038 gives 8, the string form.
constexpr std::uint32_t formOf(std::uint32_t code) { return code & 0x000fu; }

namespace ft {
// Also the default of the handlers, so a pointer or typedef entry without a type attribute refers
// to void.
inline constexpr std::uint32_t void_ = 0x14;
// As an id this would fall among the section offsets used for entry types, so the type is
// registered under long_long_id instead.
inline constexpr std::uint32_t long_long = 0x8008;
inline constexpr std::uint32_t unsigned_long_long = 0x8208;
// Where the two codes above are registered.
inline constexpr std::uint32_t long_long_id = 0x20;
// The highest fundamental id; kFirstEntryTypeId has to stay above it.
inline constexpr std::uint32_t unsigned_long_long_id = 0x21;
}  // namespace ft

// Ids below this one belong to the fundamental types.
inline constexpr std::uint32_t kFirstEntryTypeId = 0x22;

namespace mod {
inline constexpr std::uint8_t pointer_to = 1;
inline constexpr std::uint8_t reference_to = 2;
inline constexpr std::uint8_t const_ = 3;
inline constexpr std::uint8_t volatile_ = 4;
}  // namespace mod

namespace fmt {
// The bounded formats 0 to 7 are three independent bits, which the array reader tests one by one;
// a value above et is an error there.
inline constexpr std::uint8_t last_bounded = 7;  // FT_C_C .. UT_X_X
// Carries the element type instead of bounds and ends the subscript data.
inline constexpr std::uint8_t et = 8;
}  // namespace fmt

namespace op {
// Atoms are the one-byte operations of a location description, a separate numbering from the type
// modifiers above although the values overlap.
inline constexpr std::uint8_t reg = 1;
inline constexpr std::uint8_t basereg = 2;
inline constexpr std::uint8_t addr = 3;
inline constexpr std::uint8_t const_ = 4;
inline constexpr std::uint8_t deref2 = 5;
inline constexpr std::uint8_t deref4 = 6;
inline constexpr std::uint8_t add = 7;
}  // namespace op

}  // namespace qel::core::loaders::dw1
