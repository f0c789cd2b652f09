// Numbers the commands pass to the core and get back from it: queries,
// enumeration modes, events and the core's own errors.
#pragma once

#include <cstdint>

namespace qel::targetgui {

inline constexpr std::int32_t kCSymbolService = 276;
// The modes of a walk through one of the core's lists (symbols, labels,
// sections): the first entry, then the next.
inline constexpr std::int32_t kWalkFirst = 2;
inline constexpr std::int32_t kWalkNext = 3;
inline constexpr std::int32_t kMemoryChanged = 1009;
inline constexpr std::int32_t kSearchPathChanged = 1022;
inline constexpr std::int32_t kNoSymbolInformation = 1800;
inline constexpr std::int32_t kSymbolMissing = 20801;

}  // namespace qel::targetgui
