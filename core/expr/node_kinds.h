// Node kinds of a parsed expression chain. One number may be an operator in
// an expression and a marker inside a type (20 is dereference and a
// parameter's pointer depth, 21 address-of and a reference).
#pragma once

#include <cstdint>

namespace qel::core::expr::node {
inline constexpr std::int32_t kVoid = 1, kChar = 2, kInt = 3, kShort = 4, kLong = 5, kDouble = 6,
                              kFloat = 7, kBool = 10, kWchar = 11;
inline constexpr std::int32_t kStructTag = 13, kUnionTag = 14, kEnumTag = 15;
inline constexpr std::int32_t kSubscript = 16;
inline constexpr std::int32_t kClassParameter = 17;
inline constexpr std::int32_t kDereference = 20;  // also a parameter's pointer depth
inline constexpr std::int32_t kAddressOf = 21;    // also a parameter's reference
inline constexpr std::int32_t kAdd = 101, kSubtract = 102, kMultiply = 103, kDivide = 104,
                              kRemainder = 105, kNegate = 106, kArrow = 109, kDot = 110,
                              kBitAnd = 111, kBitOr = 113, kLogicalNot = 114, kAssign = 115,
                              kDotStar = 116, kArrowStar = 117;
inline constexpr std::int32_t kIdentifier = 1002;
inline constexpr std::int32_t kParameterBracket = 1004;
inline constexpr std::int32_t kFunctionDesignator = 1005;
inline constexpr std::int32_t kOperatorBracket = 1006;
inline constexpr std::int32_t kInteger = 1007;
inline constexpr std::int32_t kFloating = 1009;
inline constexpr std::int32_t kNamedType = 1010;
inline constexpr std::int32_t kTypeName = 1011;
inline constexpr std::int32_t kNamedTypeDepth = 1012;
inline constexpr std::int32_t kNamedCast = 1013;
inline constexpr std::int32_t kSigned = 1014;
inline constexpr std::int32_t kUnsigned = 1015;
inline constexpr std::int32_t kOperatorDesignator = 1016;
inline constexpr std::int32_t kString = 1017;
inline constexpr std::int32_t kScope = 1019;
inline constexpr std::int32_t kSizeofExpression = 1020;
inline constexpr std::int32_t kSizeofBasicType = 1021;
inline constexpr std::int32_t kSizeofNamedType = 1022;

// Nodes whose value word is an owned text.
constexpr bool holdsText(std::int32_t kind) {
    return kind == kIdentifier || kind == kTypeName || kind == kString || kind == kScope;
}
// The codes an operator designator may name.
constexpr bool isOperatorCode(std::int32_t kind) { return kind >= 101 && kind <= 149; }
constexpr bool isBaseTypeCode(std::int32_t kind) {
    return (kind >= kVoid && kind <= kFloat) || kind == kBool || kind == kWchar;
}
}  // namespace qel::core::expr::node
