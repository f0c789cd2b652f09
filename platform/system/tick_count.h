// The system tick count: milliseconds since boot (time asleep included), on
// a clock that never goes back, as a 32-bit value that wraps after about
// 49.7 days. Differences taken in std::uint32_t (later - earlier) stay right
// across the wrap.
#pragma once

#include <cstdint>

namespace qel::system {

std::uint32_t tickCount();
void sleepMs(std::uint32_t milliseconds);

}  // namespace qel::system
