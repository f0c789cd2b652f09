// Replacing a file's contents so that a crash or a full disk at any moment
// leaves either the old file or the new one, never a mixture: the text goes
// to a temporary file in the same folder, is flushed to disk and then
// renamed over the old file. A symbolic link keeps pointing at the file.
//
// A target that exists but is no regular file (a device, a pipe) cannot be
// replaced by a rename without losing what it is: it is written in place,
// and a write it refuses is still reported.
#pragma once

#include <filesystem>
#include <string_view>

namespace qel::system {

// False when the folder does not exist or any step fails; the old file is
// then untouched and no temporary file is left behind.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view contents);

// The same, giving the system's error number of the step that failed (0 when
// the file now holds the contents), for a caller that names the reason.
int replaceFileContents(const std::filesystem::path& path, std::string_view contents);

// Adds the text at the end of the file (created when absent) in the same
// way: the old contents and the text together replace the file, so a failure
// leaves the file as it was. An existing file that cannot be read is left
// alone and its error given.
int appendFileContents(const std::filesystem::path& path, std::string_view text);

}  // namespace qel::system
