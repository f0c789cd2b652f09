// The windows open at the last closing, saved as their menu command ids,
// each followed by a comma.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace qel::host {

// The ids of a saved "WindowID" list in the order to open them: the last
// listed first. Text after the last comma is ignored, and so is every entry
// that is not a plain decimal number or names no known command.
QEL_EXPORT std::vector<std::uint32_t> windowsToReopen(
    std::string_view saved, const std::function<bool(std::uint32_t)>& knownCommand);

}  // namespace qel::host
