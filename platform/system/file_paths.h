// Full paths and file status.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace qel::system {

// The absolute form of a name: relative names are taken from the current
// folder, "." and ".." are folded away without looking at the disk, so the
// file need not exist. Nothing for an empty name or when the current folder
// cannot be read.
std::optional<std::filesystem::path> fullPath(std::string_view name);

struct FileStatus {
    bool exists = false;
    bool isDirectory = false;
    std::uint64_t size = 0;  // bytes; 0 for a folder
    // Last modification, to the resolution the file system keeps.
    std::chrono::system_clock::time_point modified{};
};

// Follows symbolic links; exists is false for a missing name or a dangling link.
FileStatus fileStatus(const std::filesystem::path& path);

}  // namespace qel::system
