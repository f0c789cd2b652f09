// The error numbers of the LOAD_ queries.
#pragma once

#include <cstdint>

namespace qel::core::loaders::query_errors {

inline constexpr std::uint32_t kNoMemory = 1550;
// Covers failed lookups as well as failed scope changes: the object and unit name queries raise
// it, also at the end of the unit listing.
inline constexpr std::uint32_t kNoScope = 1560;
inline constexpr std::uint32_t kNoSymbol = 1561;
// Also marks the end of one unit's function list; the listing across all units ends with 1568
// instead.
inline constexpr std::uint32_t kNoFunction = 1562;
inline constexpr std::uint32_t kNoLine = 1564;
inline constexpr std::uint32_t kNoSource = 1565;
inline constexpr std::uint32_t kNoSearchPath = 1566;
inline constexpr std::uint32_t kNoMoreSymbols = 1567;
inline constexpr std::uint32_t kNoMoreFunctions = 1568;
inline constexpr std::uint32_t kNoMoreSections = 1569;
inline constexpr std::uint32_t kReservedWord = 1571;
inline constexpr std::uint32_t kAlreadyDefined = 1572;
inline constexpr std::uint32_t kNoSourceInfo = 1573;
inline constexpr std::uint32_t kNoBitSymbols = 1574;
inline constexpr std::uint32_t kIllegalCharacters = 1575;
inline constexpr std::uint32_t kBadSymbolKind = 1580;
inline constexpr std::uint32_t kBadSearchOrder = 1581;

}  // namespace qel::core::loaders::query_errors
