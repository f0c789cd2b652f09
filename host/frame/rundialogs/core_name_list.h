// The names the symbol layer hands out one at a time: the first with mode 2,
// each next one with mode 3, until it has no more.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qel::host {

using CoreNameWalk = const char* (*)(std::int32_t mode);

// Every name in the order given; none when the walk is not bound.
QEL_EXPORT std::vector<std::string> coreNames(CoreNameWalk walk);

}  // namespace qel::host
