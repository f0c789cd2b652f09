#pragma once
// What the simulated monitor says about itself: its kind, the firmware it
// runs, the firmware files the build ships next to the programs, and the
// configuration reply of "00".

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel::sim {

struct FirmwareVersion {
    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t revision = 0;
    friend bool operator==(const FirmwareVersion&, const FirmwareVersion&) = default;
};

struct MonitorKindInfo {
    char kind;                  // the kind character of the configuration
    uint8_t kindId;             // the firmware kind identifier (two digits)
    std::string_view fileName;  // the firmware file the host looks for
};

// The monitor program's base name the host is configured with.
inline constexpr std::string_view kFirmwareBaseName = "MONTIVO";
// Kind "A" finds its firmware through this file next to the host program.
inline constexpr std::string_view kFirmwareInfoFileName = "qelvar.fwi";

// Kinds "3" and "4" run the same firmware.
inline constexpr std::array<MonitorKindInfo, 6> kMonitorKinds{{
    {'F', 0x0F, "MONTIVO.S"},
    {'1', 0x01, "MONTIVOL.S"},
    {'A', 0x0A, "MONTIVOA.S"},
    {'2', 0x02, "MONTIVOH.S"},
    {'3', 0x04, "MONTIVOU.S"},
    {'4', 0x04, "MONTIVOU.S"},
}};

// The version in the shipped firmware files, and the one a kind-"A" board
// runs until the host has downloaded the shipped firmware.
inline constexpr FirmwareVersion kShippedVersion{0x02, 0x10, 0x00};
inline constexpr FirmwareVersion kOlderVersion{0x02, 0x00, 0x00};

// Hardware identifier groups of the configuration; the firmware-information
// entry of kind "A" is keyed by them (digit: last digit of group 2; key:
// last two digits of group 1).
inline constexpr std::string_view kIdentifierGroup1 = "0134";
inline constexpr std::string_view kIdentifierGroup2 = "0001";
inline constexpr std::string_view kIdentifierGroup3 = "0000";

std::optional<MonitorKindInfo> monitorKind(char kind);

// The 36 characters after the state of the "00" reply.
std::string configurationData(char kind, uint8_t kindId, FirmwareVersion version);

// The firmware file of a kind as Motorola S-records: its first data record
// starts with the version (three bytes) and the kind identifier.
std::string firmwareSRecords(const MonitorKindInfo& info, FirmwareVersion version);

// The firmware-information file: one entry for kind "A".
std::string firmwareInfoFile();

}  // namespace qel::sim
