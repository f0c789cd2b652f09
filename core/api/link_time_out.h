// [OTHER] "TIMEOUT", the seconds the core waits for the monitor, as the
// target GUI's start-up and the core both take it: a stored value outside
// the range reads as the default. The core adds to it for its slow
// commands, so it must stay far from the largest number; a day is past any
// link that still answers.
#pragma once

#include "platform/settings/bounded_setting.h"

#include <cstdint>

namespace qel::core {

inline constexpr std::int32_t kLinkTimeOutDefault = 30;
inline constexpr qel::settings::SettingRange kLinkTimeOutSeconds{0, 24 * 60 * 60};

}  // namespace qel::core
