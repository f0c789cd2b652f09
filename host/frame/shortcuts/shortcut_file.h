// The shortcut-key file (".sck"): the binding class's record, a count, then
// 24 bytes per binding, all little-endian.
#pragma once

#include "host/frame/shortcuts/accel_data.h"
#include "platform/portable_types.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qel::host {

// Why a file could not be read or written: the archive's form (error 209)
// or the file itself (210), with the cause number the message shows.
struct ShortcutFileError {
    enum class Kind { None, Archive, File } kind = Kind::None;
    int cause = 0;
    explicit operator bool() const { return kind != Kind::None; }
};

// Archive causes, as the message numbers them.
inline constexpr int kArchiveEndOfFile = 3;
inline constexpr int kArchiveBadClass = 6;
inline constexpr int kArchiveBadSchema = 7;

QEL_EXPORT std::vector<std::uint8_t> encodeShortcuts(const ShortcutTable& table);
// Sets every binding of the bytes into `table` (one already there under the
// same key is replaced).
QEL_EXPORT ShortcutFileError decodeShortcuts(const std::vector<std::uint8_t>& bytes,
                                             ShortcutTable& table);

// Far beyond any real table (about 43,000 bindings); a larger file is
// refused with EFBIG rather than read into memory.
inline constexpr std::size_t kMaxShortcutFileSize = std::size_t(1) << 20;

// Both refuse what is not a regular file (EISDIR, EINVAL) without waiting on
// it, so a FIFO or a device named as the file cannot block start-up. The
// writer replaces the file whole, so a failed write leaves it as it was.
QEL_EXPORT ShortcutFileError readShortcutFile(const std::filesystem::path& path, ShortcutTable& table);
QEL_EXPORT ShortcutFileError writeShortcutFile(const std::filesystem::path& path,
                                               const ShortcutTable& table);

}  // namespace qel::host
