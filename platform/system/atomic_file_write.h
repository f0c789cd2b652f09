// Replacing a file's contents so that a crash or a full disk at any moment
// leaves either the old file or the new one, never a mixture: the text goes
// to a temporary file in the same folder, is flushed to disk and then
// renamed over the old file. A symbolic link keeps pointing at the file.
#pragma once

#include <filesystem>
#include <string_view>

namespace qel::system {

// False when the folder does not exist or any step fails; the old file is
// then untouched and no temporary file is left behind.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view contents);

}  // namespace qel::system
