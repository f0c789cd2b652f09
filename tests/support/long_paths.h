// Folders deep enough that a path in them has the length a test asks for:
// a socket's path at a socket address's bound, one past it, or far beyond,
// whatever the length of the temporary folder they start from.
#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>

namespace qel::test {

// The longest name a folder gets here, well inside every file system's.
inline constexpr std::size_t kFolderNameLength = 200;

// Makes folders under `base` so that the folder's path and `tail` (the
// rest of the path below it, "/" included) come to `length` characters;
// the folder. Where `base` and `tail` are already as long, or one short,
// it is `base` itself and the path comes out longer: the caller compares
// the path's length with what it asked for where that matters.
inline std::filesystem::path folderForLength(const std::filesystem::path& base, std::size_t tail,
                                             std::size_t length) {
    std::filesystem::path folder = base;
    const std::size_t have = base.native().size() + tail;
    // Every folder adds a "/" and one character at least.
    std::size_t left = length > have + 1 ? length - have : 0;
    while (left >= 2) {
        std::size_t name = std::min(kFolderNameLength, left - 1);
        // What would be left could not be a folder of its own.
        if (left - (name + 1) == 1) --name;
        folder /= std::string(name, 'd');
        left -= name + 1;
    }
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace qel::test
