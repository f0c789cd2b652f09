// The built-in types of the debug information part: the fixed ids a type
// index of 0xFF or below stands for, registered at the start of every part.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace qel::core::loaders::ieee695 {

struct Ieee695BasicType {
    std::uint32_t id;
    std::uint32_t size;
    std::uint32_t kind;
    bool isSigned;
    const char* name;
};

inline constexpr std::array<Ieee695BasicType, 29> kIeee695BasicTypes{{
    {0x00, 0, 0, true, "Unknown Type"},
    {0x01, 2, 1, false, "void"},
    {0x02, 1, 2, true, "signed char"},
    {0x03, 1, 2, false, "unsigned char"},
    {0x04, 2, 4, true, "signed short int"},
    {0x05, 2, 4, false, "unsigned short int"},
    {0x06, 4, 5, true, "signed long"},
    {0x07, 4, 5, false, "unsigned long"},
    {0x08, 8, 8, true, "signed long long"},
    {0x09, 8, 8, false, "unsigned long long"},
    {0x0A, 4, 7, true, "float"},
    {0x0B, 8, 6, true, "double"},
    {0x0C, 8, 9, true, "long double"},
    {0x0D, 8, 9, true, "long long double"},
    {0x0E, 0, 0, true, "QUOTED STRING"},
    {0x0F, 0, 0, true, "instruction address"},
    {0x10, 2, 3, true, "signed int"},
    {0x11, 2, 3, false, "unsigned int"},
    {0x12, 2, 3, false, "unsigned int"},
    {0x13, 1, 2, true, "signed char"},
    {0x14, 4, 5, true, "signed long"},
    {0x15, 2, 4, true, "signed short"},
    {0x16, 2, 4, false, "unsigned short"},
    {0x17, 2, 4, true, "signed short int"},
    {0x18, 2, 4, true, "signed short"},
    {0x19, 4, 7, true, "BCD float"},
    {0x1A, 8, 9, true, "long double"},
    {0x1B, 1, 10, true, "bool"},
    {0x20, 0, 19, false, "..."},
}};

// The size of a built-in type; none for an id that is no built-in type.
constexpr std::optional<std::uint32_t> ieee695BasicSize(std::uint32_t id) {
    for (const Ieee695BasicType& row : kIeee695BasicTypes)
        if (row.id == id) return row.size;
    return std::nullopt;
}

}  // namespace qel::core::loaders::ieee695
