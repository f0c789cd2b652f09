// DWARF 2 form, attribute, tag and location-operation codes the reader
// relies on.
#pragma once

#include <cstdint>

namespace qel::core::loaders::dw {

namespace form {
// The form alone tells how a value is stored and so where the next one starts; a wrong number here
// would shift every later read in the entry. The codes come from the input file and are fixed by
// the DWARF standard, so they cannot be renumbered.
inline constexpr std::uint32_t addr = 0x01, block2 = 0x03, block4 = 0x04, data2 = 0x05,
                               data4 = 0x06, data8 = 0x07, string = 0x08, block = 0x09,
                               block1 = 0x0a, data1 = 0x0b, flag = 0x0c, sdata = 0x0d,
                               strp = 0x0e, udata = 0x0f, ref_addr = 0x10, ref1 = 0x11,
                               ref2 = 0x12, ref4 = 0x13;
}

namespace at {
// The list runs in two stretches, each roughly ascending, so look through both before adding a
// code. friend_ and inline_ end in an underscore because the bare words are C++ keywords.
// MIPS_linkage_name is a vendor extension far above the others, which makes attribute codes
// unsuitable as a dense index.
inline constexpr std::uint32_t sibling = 0x01, location = 0x02, name = 0x03, stmt_list = 0x10,
                               low_pc = 0x11, high_pc = 0x12, language = 0x13, discr = 0x15,
                               discr_value = 0x16, visibility = 0x17, import = 0x18,
                               common_reference = 0x1a, comp_dir = 0x1b, const_value = 0x1c,
                               return_addr = 0x2a, start_scope = 0x2c, abstract_origin = 0x31,
                               accessibility = 0x32, address_class = 0x33, base_types = 0x35,
                               decl_column = 0x39, decl_file = 0x3a, decl_line = 0x3b,
                               declaration = 0x3c, discr_list = 0x3d, external = 0x3f,
                               friend_ = 0x41, identifier_case = 0x42, macro_info = 0x43,
                               namelist_item = 0x44, priority = 0x45, segment = 0x46,
                               static_link = 0x48, type = 0x49, ordering = 0x09,
                               byte_size = 0x0b, bit_offset = 0x0c, bit_size = 0x0d,
                               containing_type = 0x1d, default_value = 0x1e, inline_ = 0x20,
                               is_optional = 0x21, lower_bound = 0x22, producer = 0x25,
                               prototyped = 0x27, stride_size = 0x2e, upper_bound = 0x2f,
                               artificial = 0x34, calling_convention = 0x36, count = 0x37,
                               data_member_location = 0x38, encoding = 0x3e, frame_base = 0x40,
                               specification = 0x47, use_location = 0x4a,
                               variable_parameter = 0x4b, virtuality = 0x4c,
                               vtable_elem_location = 0x4d, string_length = 0x19,
                               entry_pc = 0x52, ranges = 0x55, MIPS_linkage_name = 0x2007;
}

namespace tag {
// Tags of types and of the entries that belong to them, along with variables. array_type and
// enumeration_type also serve as parent checks for subranges and enumerators.
inline constexpr std::uint32_t array_type = 0x01, class_type = 0x02, enumeration_type = 0x04,
                               formal_parameter = 0x05, member = 0x0d, pointer_type = 0x0f,
                               reference_type = 0x10, string_type = 0x12, structure_type = 0x13,
                               subroutine_type = 0x15, typedef_ = 0x16, union_type = 0x17,
                               unspecified_parameters = 0x18, inheritance = 0x1c,
                               ptr_to_member_type = 0x1f, set_type = 0x20, subrange_type = 0x21,
                               base_type = 0x24, const_type = 0x26, enumerator = 0x28,
                               file_type = 0x29, packed_type = 0x2d, variable = 0x34,
                               volatile_type = 0x35;
// The remaining tags; no value appears in both lists. null matches the default tag of entry 0 in
// the abbreviation table, so a null entry can be handled like any other tag. The values 0x06,
// 0x07, 0x09, 0x0c, 0x0e and 0x14 have no name in either list.
inline constexpr std::uint32_t null = 0x00, entry_point = 0x03, imported_declaration = 0x08,
                               label = 0x0a, lexical_block = 0x0b, compile_unit = 0x11,
                               variant = 0x19, common_block = 0x1a, common_inclusion = 0x1b,
                               inlined_subroutine = 0x1d, module = 0x1e, with_stmt = 0x22,
                               access_declaration = 0x23, catch_block = 0x25, constant = 0x27,
                               friend_ = 0x2a, namelist = 0x2b, namelist_item = 0x2c,
                               subprogram = 0x2e, template_type_param = 0x2f,
                               template_value_param = 0x30, thrown_type = 0x31, try_block = 0x32,
                               variant_part = 0x33;
// Equal to volatile_type and itself a valid index, so a table covering null to last needs 0x35 + 1
// = 54 slots. Files can carry larger vendor tags, which have to be compared with this before
// indexing.
inline constexpr std::uint32_t last = 0x35;  // the highest tag the tag table indexes
}

namespace op {
// In a location expression this operation is followed by a fixed address, as for a static
// variable. It differs from form::addr, which is 0x01, so the namespace must be spelled out.
inline constexpr std::uint32_t addr = 0x03;
}

}  // namespace qel::core::loaders::dw
