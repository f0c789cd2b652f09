// Type kind codes shared by every type record, the evaluator's type values,
// parameter descriptors and the signature printer.
#pragma once

#include <cstdint>

namespace TypeKind {
inline constexpr std::uint32_t kOther = 0;  // none of the basic types known by name
inline constexpr std::uint32_t kVoid = 1;
inline constexpr std::uint32_t kChar = 2;
inline constexpr std::uint32_t kInt = 3;
inline constexpr std::uint32_t kShort = 4;
inline constexpr std::uint32_t kLong = 5;
inline constexpr std::uint32_t kDouble = 6;
inline constexpr std::uint32_t kFloat = 7;
inline constexpr std::uint32_t kLongLong = 8;
inline constexpr std::uint32_t kLongDouble = 9;
inline constexpr std::uint32_t kBool = 10;
inline constexpr std::uint32_t kWchar = 11;
inline constexpr std::uint32_t kTypedef = 12;
inline constexpr std::uint32_t kStructure = 13;
inline constexpr std::uint32_t kUnion = 14;
inline constexpr std::uint32_t kEnumeration = 15;
inline constexpr std::uint32_t kArray = 16;
inline constexpr std::uint32_t kClass = 17;
inline constexpr std::uint32_t kFunction = 18;
inline constexpr std::uint32_t kUnspecifiedParameters = 19;
inline constexpr std::uint32_t kPointer = 20;
inline constexpr std::uint32_t kReference = 21;
inline constexpr std::uint32_t kConst = 22;
inline constexpr std::uint32_t kVolatile = 23;
inline constexpr std::uint32_t kPointerToMember = 24;
inline constexpr std::uint32_t kLast = kPointerToMember;

// Kinds that only name or qualify another type; users strip them by following
// the referenced type id.
constexpr bool isTransparent(std::uint32_t kind) {
    return kind == kTypedef || kind == kConst || kind == kVolatile;
}
}  // namespace TypeKind

// Location operation code of a fresh step: the no-operation code.
inline constexpr std::uint32_t kLocationNop = 150;
// Opens the part of a location that holds while the program counter is at
// operand 1 or above and below operand 2; the steps up to the next such step
// are that part's expression. Outside the DWARF operation numbering. A
// location made of such parts holds nowhere else.
inline constexpr std::uint32_t kLocationRange = 0x10000;
// The whole location of a variable that has a value and no place (a
// constant the compiler kept only as its value): operand 1 holds the low 32
// bits of the number its object holds, operand 2 the high 32 bits. Outside
// the DWARF operation numbering, so no address is ever computed from it.
inline constexpr std::uint32_t kLocationValue = 0x10001;
