// Where a write to a path a user named lands. A symbolic link is written
// through, as editors do: the file it points at is replaced, and a link
// whose file does not exist yet has that file created, instead of the link
// being replaced by a regular file of its own.
#pragma once

#include <filesystem>

namespace qel::system {

// The path with every symbolic link at its end followed (relative links from
// the link's own folder). `error` is ENOENT for an empty path, EISDIR for a
// path that names no file, ELOOP past 40 links, or the error reading a link;
// the result is then empty.
std::filesystem::path writeTarget(const std::filesystem::path& path, int& error);

}  // namespace qel::system
