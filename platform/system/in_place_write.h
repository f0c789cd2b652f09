// Rewriting a regular file where it is, for when no file can be made beside
// it (a writable file in a folder the user may not write). Nothing can make
// that safe against a crash, but a full disk no longer costs the old
// contents: the room for the new ones is taken, or found to be there,
// before the first byte is changed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace qel::system {

// Writes `text` at `offset` of the file (the bytes before it stay) and ends
// the file after it. 0, or the system's error number: ENOSPC or EFBIG
// (the process's file-size limit) when the file could not grow that far,
// in which case it is as it was.
int rewriteInPlace(const std::filesystem::path& file, std::uint64_t offset, std::string_view text);

}  // namespace qel::system
