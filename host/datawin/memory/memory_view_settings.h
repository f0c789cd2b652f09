// The memory window's profile strings: "View" (where it shows from, its
// scroll area, unit, display and column border) and "RegFollow" (the
// register it follows).
#pragma once

#include "host/datawin/memaccess/memory_view_basics.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel::host {

namespace memory_command = memory_view_command;

struct MemoryViewSettings {
    std::uint32_t top = 0;
    std::uint32_t areaStart = 0;
    std::uint32_t areaEnd = 0xFFFF;
    std::uint32_t lengthCommand = memory_command::kByte;
    std::uint32_t displayCommand = memory_command::kHex;
    // 0: the default place.
    std::int32_t borderX = 0;
    // Kept as it was stored: top, bottom, left, right.
    std::array<std::int32_t, 4> feedback{};
};

// All eleven fields or nothing. The unit stored with them follows from the
// length; a length or display command out of range becomes Byte or Hex; a
// border at or beyond screenWidth (or below 0) is not taken; an area whose
// start lies above its end is not taken.
std::optional<MemoryViewSettings> parseMemoryView(std::string_view text, int screenWidth);
std::string formatMemoryView(const MemoryViewSettings& settings);

struct RegisterFollow {
    bool following = false;
    int row = 0;
};
// "flag,row"; a row outside 0..rows - 1 follows nothing.
std::optional<RegisterFollow> parseRegisterFollow(std::string_view text, int rows);
std::string formatRegisterFollow(const RegisterFollow& follow);

}  // namespace qel::host
