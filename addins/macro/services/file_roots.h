// Where a macro program may open files: below the module's own folder, the
// folder the program was started in, the folders the settings name, or a
// file the person picked for it. Every open is resolved beneath its root by
// the kernel, so neither ".." nor a symbolic link leads out, and only
// regular files are opened (a pipe or a device would hold the program).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qel::macro {

struct FileRootSet {
    std::vector<std::string> folders;  // absolute
    std::vector<std::string> files;    // absolute, picked by the person
};

// The open flags of a stream mode "r", "w" or "a", optionally "+" and "b"
// or "t" in either order with "+"; nothing for any other mode.
std::optional<int> streamModeFlags(const std::string& mode);

// A descriptor of the file opened with `flags` beneath one of the roots, or
// nothing when the path lies under none of them, leaves its root, or names
// anything but a regular file.
std::optional<int> openBeneath(const std::string& path, int flags, const FileRootSet& roots);

// True when the path, made absolute, lies under one of the roots (names
// only; nothing is opened).
bool liesUnder(const std::string& path, const FileRootSet& roots);

}  // namespace qel::macro
