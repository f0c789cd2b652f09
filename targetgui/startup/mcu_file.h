// The MCU file: six hexadecimal lines (SFR, internal RAM and internal ROM
// ranges) followed by sections of keys.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qel::targetgui {

inline constexpr std::uint32_t kMissingMcuWord = 0xFFFFFFFFu;

// The six words; a line the file does not have gives 0xFFFFFFFF. nullopt
// when the file cannot be opened.
std::optional<std::array<std::uint32_t, 6>> readMcuWords(const std::string& path);

// [BreakPoint] Count (4).
int mcuBreakpointCount(const std::string& path);

// The monitor program's name: the MCU file's [Monitor] Name for USB, else
// "MONTIVO". The core joins it to the program folder, so only a plain base
// name counts.
std::string monitorName(const std::string& path, std::int32_t portKind);

}  // namespace qel::targetgui
