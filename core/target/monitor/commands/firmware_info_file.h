// The firmware-information file: lines "kind identifier, identifier digit,
// key, firmware file name" that name the firmware of one monitor kind.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace qel::core::monitor {

inline constexpr std::uint32_t kErrFileNotFound = 16206;
inline constexpr std::uint32_t kErrNoFirmwareEntry = 16380;

struct FirmwareInfoEntry {
    std::uint32_t kindIdentifier = 0;
    std::uint32_t identifierDigit = 0;
    std::uint32_t key = 0;
    std::string name;
};

// One line of the file, or nullopt when it is no entry (comment, fewer than
// three commas, a field that is not a hexadecimal number of at most 31
// characters).
std::optional<FirmwareInfoEntry> parseFirmwareInfoLine(std::string_view line);

// A firmware name may only name a file in the program's own folder.
bool isBareFileName(std::string_view name);

// The name of the first entry that matches; nullopt when none does. A first
// match whose name is not a bare file name also gives nullopt.
std::optional<std::string> findFirmwareName(std::istream& in, std::uint32_t kindIdentifier,
                                            std::uint32_t identifierDigit, std::uint32_t key);

// The file looked for next to the program: its folder, then its base name up
// to the first "." with ".fwi".
std::string firmwareInfoPath(std::string_view programPath);

// The firmware file for a monitor kind; `infoName` is the name the
// firmware-information file gave (used for kind "A" only).
std::string firmwareFileName(char kind, std::string_view baseName, std::string_view infoName);

}  // namespace qel::core::monitor
