// Looking at candidate source paths on the real file system. Candidates are
// built in stored form and mapped to native paths only here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qel::core {

// The result buffers of path look-ups hold this many characters with the zero.
inline constexpr std::size_t kPathBufferSize = 260;

// A file or folder exists under the candidate; a wildcard never exists.
bool candidateExists(std::string_view stored);
// The candidate made absolute (native form), or nothing when the result
// would not fit a path buffer.
std::optional<std::string> absoluteCandidate(std::string_view stored);
// Modification time in seconds, as a signed 32-bit value, when readable.
std::optional<std::int32_t> candidateModifiedTime(std::string_view stored);

// Text after the last "\" or "/" (the whole text when there is none).
std::string_view lastComponent(std::string_view name);
// True when the relative text climbs above the folder it is appended to.
bool climbsAboveFolder(std::string_view relative);
// Folder, "\", text; an empty folder gives the text alone. Nothing when the
// text would climb out of the folder.
std::optional<std::string> joinFolder(std::string_view folder, std::string_view text);

}  // namespace qel::core
