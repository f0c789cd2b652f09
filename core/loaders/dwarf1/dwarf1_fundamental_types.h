// The fundamental types every DWARF 1.1 load registers first, under their
// FT codes (the two long long codes under the ids they are mapped to).
#pragma once

#include <array>
#include <cstdint>

#include "core/debuginfo/type_kind.h"

namespace qel::core::loaders {

// Describes the built-in types as constant rows, so that entries can refer to them by id before
// any type of the program is known.
struct Dwarf1FundamentalType {
    std::uint32_t id;
    // Empty, not null, for the rows without a name.
    const char* name;
    std::uint32_t size;
    std::uint32_t kind;
    bool isSigned;
};

// The rows are not in id order (0x20 and 0x21 stand before 0x11) and 0x13 is absent, so an id is
// no index into the array. Keep the 25 in step with the rows: one too many does not compile, one
// too few leaves a zeroed row with a null name.
inline constexpr std::array<Dwarf1FundamentalType, 25> kDwarf1FundamentalTypes = {{
    {0x00, "", 0, TypeKind::kOther, true},
    {0x01, "char", 1, TypeKind::kChar, true},
    {0x02, "signed char", 1, TypeKind::kChar, true},
    {0x03, "unsigned char", 1, TypeKind::kChar, false},
    {0x04, "short", 2, TypeKind::kShort, true},
    {0x05, "signed short", 2, TypeKind::kShort, true},
    {0x06, "unsigned short", 2, TypeKind::kShort, false},
    {0x07, "int", 4, TypeKind::kInt, true},
    {0x08, "signed int", 4, TypeKind::kInt, true},
    {0x09, "unsigned int", 4, TypeKind::kInt, false},
    {0x0a, "long", 4, TypeKind::kLong, true},
    {0x0b, "signed long", 4, TypeKind::kLong, true},
    {0x0c, "unsigned long", 4, TypeKind::kLong, false},
    {0x0d, "", 4, TypeKind::kPointer, false},
    {0x0e, "float", 4, TypeKind::kFloat, true},
    {0x0f, "double", 8, TypeKind::kDouble, true},
    {0x10, "long double", 8, TypeKind::kDouble, true},
    {0x14, "void", 0, TypeKind::kVoid, false},
    {0x15, "bool", 4, TypeKind::kBool, false},
    {0x20, "long long", 8, TypeKind::kLongLong, true},
    {0x21, "unsigned long long", 8, TypeKind::kLongLong, false},
    {0x11, "complex", 0, TypeKind::kOther, false},
    {0x12, "complex", 0, TypeKind::kOther, false},
    {0x16, "complex", 0, TypeKind::kOther, false},
    {0x17, "label", 0, TypeKind::kOther, false},
}};

}  // namespace qel::core::loaders
