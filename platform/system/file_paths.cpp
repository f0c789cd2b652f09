/*
 * Resolves names by text alone and reads status from the disk, reporting errors through the return
 * value instead of throwing.
 */
#include "platform/system/file_paths.h"

#include <sys/stat.h>
#include <system_error>

namespace qel::system {

std::optional<std::filesystem::path> fullPath(std::string_view name) {
    if (name.empty()) return std::nullopt;
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(std::filesystem::path(name), ec);
    if (ec) return std::nullopt;
    // From /home/u, "../a/./b" becomes "/home/a/b". A ".." after a symbolic link removes the
    // link's name, not a level of its target.
    return absolute.lexically_normal();
}

FileStatus fileStatus(const std::filesystem::path& path) {
    FileStatus status;
    struct stat info{};
    // Any stat failure, such as a folder that may not be searched, also reads as not existing.
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return status;
    status.exists = true;
    status.isDirectory = S_ISDIR(info.st_mode);
    status.size = status.isDirectory ? 0 : std::uint64_t(info.st_size);
    status.modified = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(info.st_mtim.tv_sec) +
            std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
    return status;
}

}  // namespace qel::system
