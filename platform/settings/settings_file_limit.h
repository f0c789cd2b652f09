// The largest settings file the engine reads: ten times a watch-point list
// of 200,000 entries. A larger file is read as one that cannot be read.
#pragma once

#include <cstdint>

namespace qel::settings {

inline constexpr std::uint64_t kMaxSettingsFileBytes = std::uint64_t(64) << 20;

}  // namespace qel::settings
