/*
 * Turns a path into an open descriptor only when it lies beneath a permitted root. Paths are first
 * compared by name, after normalising both sides; the kernel then resolves the remaining part
 * relative to a descriptor of the root folder. Picked files are tried before folders, and a failed
 * open moves on to the next candidate. The caller owns the descriptor it gets.
 */
#include "addins/macro/services/file_roots.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <regex>

namespace qel::macro {
namespace {

constexpr mode_t kNewFileMode = 0666;

// Works on the text alone: "/a/b/../c" becomes "/a/c" without a look at the disk. A relative path
// starts from the current folder; an error gives an empty string, which callers treat as no match.
std::string normalised(const std::string& path) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    if (error) return {};
    return absolute.lexically_normal().string();
}

// The part of `path` below `root`, or nothing when it is not below it.
std::optional<std::string> below(const std::string& path, std::string root) {
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (root.empty()) return std::nullopt;
    // The root "/" already ends in the separator, so the comparison below would look for a second
    // one.
    if (root == "/") return path.size() > 1 ? std::optional(path.substr(1)) : std::nullopt;
    // The separator must follow the root: below "/a/b", "/a/b/c" gives "c", but "/a/bcd" gives
    // nothing. The root itself is refused too.
    if (path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 || path[root.size()] != '/')
        return std::nullopt;
    return path.substr(root.size() + 1);
}

std::optional<int> openIn(const std::string& folder, const std::string& relative, int flags, std::uint64_t resolve) {
    const int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return std::nullopt;
    open_how how{};
    // Opened without blocking, so a pipe without a writer cannot hold us;
    // anything but a regular file is refused below.
    how.flags = std::uint64_t(flags) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    // openat2 rejects a mode that is not zero unless the flags ask for a file to be created.
    how.mode = (flags & O_CREAT) ? kNewFileMode : 0;
    how.resolve = resolve;
    // Where the kernel lacks this call it fails, and the file is not opened; there is no fallback
    // to a plain open.
    const long fd = ::syscall(SYS_openat2, dir, relative.c_str(), &how, sizeof how);
    ::close(dir);
    if (fd < 0) return std::nullopt;
    struct stat status {};
    // The check is made on the descriptor, so it concerns the very file that was opened, even if
    // the name now leads elsewhere.
    if (::fstat(int(fd), &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(int(fd));
        return std::nullopt;
    }
    // Non-blocking mode was wanted only for the open; the other status flags, such as append, are
    // kept.
    const int current = ::fcntl(int(fd), F_GETFL);
    if (current >= 0) ::fcntl(int(fd), F_SETFL, current & ~O_NONBLOCK);
    return int(fd);
}

}  // namespace

std::optional<int> streamModeFlags(const std::string& mode) {
    // Accepts "rb", "r+b" and "rb+", but not "rw" or "rbt".
    static const std::regex kMode("[rwa](\\+?[bt]?|[bt]\\+)");
    if (!std::regex_match(mode, kMode)) return std::nullopt;
    const bool update = mode.find('+') != std::string::npos;
    switch (mode[0]) {
        case 'r': return update ? O_RDWR : O_RDONLY;
        case 'w': return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        default: return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    }
}

std::optional<int> openBeneath(const std::string& path, int flags, const FileRootSet& roots) {
    const std::string absolute = normalised(path);
    if (absolute.empty()) return std::nullopt;
    for (const auto& file : roots.files) {
        // A picked file is opened by name within its parent folder and may not be a symbolic link
        // there. If that fails, the folder roots can still provide it.
        if (normalised(file) != absolute) continue;
        const std::filesystem::path picked(absolute);
        if (auto fd = openIn(picked.parent_path().string(), picked.filename().string(), flags,
                             RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS | RESOLVE_NO_SYMLINKS))
            return fd;
    }
    // The kernel resolves the rest beneath the root: a symbolic link that
    // leads out of it fails the open.
    for (const auto& folder : roots.folders) {
        const std::string root = normalised(folder);
        if (root.empty()) continue;
        const auto relative = below(absolute, root);
        if (!relative) continue;
        if (auto fd = openIn(root, *relative, flags, RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS)) return fd;
    }
    return std::nullopt;
}

bool liesUnder(const std::string& path, const FileRootSet& roots) {
    const std::string absolute = normalised(path);
    if (absolute.empty()) return false;
    for (const auto& file : roots.files) {
        if (normalised(file) == absolute) return true;
    }
    for (const auto& folder : roots.folders) {
        const std::string root = normalised(folder);
        if (!root.empty() && below(absolute, root)) return true;
    }
    return false;
}

}  // namespace qel::macro
