// The memory window's profile strings: "View" (where it shows from, its
// scroll area, unit, display and column border) and "RegFollow" (the
// register it follows).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel::host {

namespace memory_command {
inline constexpr std::uint32_t kFont = 42000;
inline constexpr std::uint32_t kColor = 42002;
inline constexpr std::uint32_t kAddress = 42004;
inline constexpr std::uint32_t kRadix = 42105;
inline constexpr std::uint32_t kScrollArea = 42200;
inline constexpr std::uint32_t kLength = 42201;
inline constexpr std::uint32_t kByte = 42202;
inline constexpr std::uint32_t kWord = 42203;
inline constexpr std::uint32_t kLword = 42204;
inline constexpr std::uint32_t kDec = 42205;
inline constexpr std::uint32_t kHex = 42206;
inline constexpr std::uint32_t kBin = 42207;
inline constexpr std::uint32_t kAscii = 42208;
inline constexpr std::uint32_t kSjis = 42209;
inline constexpr std::uint32_t kJis = 42210;
inline constexpr std::uint32_t kRefresh = 42211;
inline constexpr std::uint32_t kSet = 42212;
inline constexpr std::uint32_t kFill = 42213;
inline constexpr std::uint32_t kMove = 42214;
inline constexpr std::uint32_t kCache = 42215;
inline constexpr std::uint32_t kFollowFirst = 42216;  // + register row
inline constexpr std::uint32_t kFollowDialog = 42809;
}  // namespace memory_command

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
