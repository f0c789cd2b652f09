// The settings a command session starts from. The session writes its own
// link keys and start-up choices into the file it works on, so it always
// works on a copy: the user's file stays as it was, byte for byte.
#pragma once

#include <filesystem>

namespace qel::session {

// Copies `source` to `destination` (a new file only the user can read);
// an empty source leaves no file, so every setting takes its default.
// Throws std::runtime_error naming the source when it cannot be read, and
// the destination when it cannot be written.
void copyStartingSettings(const std::filesystem::path& source,
                          const std::filesystem::path& destination);

// The file to start from: the one named on the command line, else the
// per-user settings file when it exists, else none (empty).
std::filesystem::path startingSettings(const std::filesystem::path& named,
                                       const std::filesystem::path& perUser);

}  // namespace qel::session
