// Error numbers of the trace views.
#pragma once

#include <cstdint>

namespace qel::core::trace::err {
inline constexpr std::uint32_t kNoTraceData = 16222;
inline constexpr std::uint32_t kOutsideTrace = 16223;
inline constexpr std::uint32_t kBadCharacter = 16208;
inline constexpr std::uint32_t kDisassembly = 26000;
}  // namespace qel::core::trace::err
