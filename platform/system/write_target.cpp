/*
 * Follows the symbolic links at the end of a path one at a time, until it meets something that is
 * no link or cannot be looked up.
 */
#include "platform/system/write_target.h"

#include <cerrno>
#include <climits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qel::system {

namespace {
// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;
}  // namespace

std::filesystem::path writeTarget(const std::filesystem::path& path, int& error) {
    error = 0;
    if (path.empty()) {
        error = ENOENT;
        return {};
    }
    std::filesystem::path target = path;
    for (int hop = 0;; ++hop) {
        if (target.filename().empty() || target.filename() == "." || target.filename() == "..") {
            error = EISDIR;
            return {};
        }
        struct stat link{};
        // A failed lstat is no error here: a link to a missing file yields the path where that
        // file would be created.
        if (::lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return target;
        // Tested only once another link is found, so 40 links pass and the 41st fails.
        if (hop == kMaxLinks) {
            error = ELOOP;
            return {};
        }
        std::string named(PATH_MAX, '\0');
        const ssize_t size = ::readlink(target.c_str(), named.data(), named.size());
        // readlink cuts a long name silently, so a full buffer is refused.
        if (size < 0 || static_cast<std::size_t>(size) >= named.size()) {
            error = size < 0 ? errno : ENAMETOOLONG;
            return {};
        }
        named.resize(static_cast<std::size_t>(size));
        const std::filesystem::path next(named);
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
}

}  // namespace qel::system
