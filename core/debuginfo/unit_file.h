// Framing of a unit file: a 16-byte header (magic "QDBU", format version,
// payload length, CRC-32 of the payload) in front of the records. A file that
// is short, of another version, longer or shorter than its header says, or
// whose payload does not match its checksum, is refused before any record is
// looked at.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/portable_types.h"

inline constexpr std::uint32_t kUnitFileVersion = 1;
inline constexpr std::size_t kUnitFileHeaderSize = 16;

enum class UnitFileStatus {
    Ok,
    TooShort,
    BadMagic,
    BadVersion,
    LengthMismatch,
    BadChecksum,
    IoError,
};

QEL_EXPORT std::uint32_t unitChecksum(std::span<const std::byte> bytes);
// The header in front of a payload of that length and checksum.
QEL_EXPORT std::array<std::byte, kUnitFileHeaderSize> unitFileHeader(std::uint32_t length,
                                                                     std::uint32_t checksum);
QEL_EXPORT std::vector<std::byte> encodeUnitFile(std::span<const std::byte> payload);
// The payload of a framed unit, or the reason it was refused.
QEL_EXPORT UnitFileStatus decodeUnitFile(std::span<const std::byte> file,
                                         std::vector<char>& payload);

QEL_EXPORT bool writeUnitFile(const std::filesystem::path& path,
                              std::span<const std::byte> payload);
QEL_EXPORT UnitFileStatus readUnitFile(const std::filesystem::path& path,
                                       std::vector<char>& payload);
