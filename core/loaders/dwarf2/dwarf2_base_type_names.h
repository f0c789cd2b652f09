// The base-type names whose kind the reader knows; the kind says only the
// size class, the signed flag comes from the entry's encoding.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/debuginfo/type_kind.h"

namespace qel::core::loaders {

struct Dwarf2BaseTypeName {
    std::string_view name;
    std::uint32_t kind;
};

inline constexpr Dwarf2BaseTypeName kDwarf2BaseTypeNames[] = {
    {"void", TypeKind::kVoid},
    {"char", TypeKind::kChar}, {"signed char", TypeKind::kChar}, {"unsigned char", TypeKind::kChar},
    {"int", TypeKind::kInt}, {"signed int", TypeKind::kInt}, {"unsigned int", TypeKind::kInt},
    {"short", TypeKind::kShort}, {"short int", TypeKind::kShort}, {"short unsigned int", TypeKind::kShort},
    {"signed short", TypeKind::kShort}, {"unsigned short", TypeKind::kShort},
    {"long", TypeKind::kLong}, {"long int", TypeKind::kLong}, {"long unsigned int", TypeKind::kLong},
    {"signed long", TypeKind::kLong}, {"unsigned long", TypeKind::kLong},
    {"double", TypeKind::kDouble},
    {"float", TypeKind::kFloat},
    {"long long", TypeKind::kLongLong}, {"signed long long", TypeKind::kLongLong},
    {"unsigned long long", TypeKind::kLongLong}, {"long long int", TypeKind::kLongLong},
    {"long long unsigned int", TypeKind::kLongLong},
    {"long double", TypeKind::kLongDouble},
    {"bool", TypeKind::kBool},
    {"wchar", TypeKind::kWchar}, {"wchar_t", TypeKind::kWchar}, {"__wchar_t", TypeKind::kWchar},
};

// The kind of a base type's name (exact, case-sensitive); 0 for a name the
// table does not hold.
constexpr std::uint32_t Dwarf2_BaseTypeKind(std::string_view name) {
    for (const Dwarf2BaseTypeName& row : kDwarf2BaseTypeNames)
        if (row.name == name) return row.kind;
    return TypeKind::kOther;
}

}  // namespace qel::core::loaders
