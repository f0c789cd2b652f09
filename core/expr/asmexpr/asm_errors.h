// The error numbers of assembler-level expressions.
#pragma once

#include <cstdint>

namespace qel::core::expr::asmexpr::err {

inline constexpr std::uint32_t kLineIllegal = 26200;
inline constexpr std::uint32_t kNoRightBracket = 26201;
inline constexpr std::uint32_t kTooManyMacros = 26202;
inline constexpr std::uint32_t kOutOfRange = 26203;
inline constexpr std::uint32_t kBadIndirection = 26205;
inline constexpr std::uint32_t kNoStringEnd = 26206;
inline constexpr std::uint32_t kIllegal = 26207;
inline constexpr std::uint32_t kNoMacro = 26208;
inline constexpr std::uint32_t kNoSymbol = 26209;
inline constexpr std::uint32_t kBadNumber = 26210;
inline constexpr std::uint32_t kDivideByZero = 26211;

// Errors of the symbol table that the C evaluator may still answer.
inline constexpr std::uint32_t kSymbolTableMiss = 1561;

}  // namespace qel::core::expr::asmexpr::err
