/*
 * Keeps one process-wide list of private folders, guarded by a mutex, and derives file modes from
 * it. Folders and queried paths go through the same normalising, which resolves no links, and are
 * then compared name by name. Nothing takes a folder off the list, and a mode is worked out at the
 * time of the call, so a folder has to be marked before modes are asked for files in it.
 * makePrivateFile does not consult the list: its caller decides.
 */
#include "platform/system/private_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace qel::system {
namespace {

struct PrivateFolderRegistry {
    std::mutex mutex;
    std::vector<std::filesystem::path> folders;
};

PrivateFolderRegistry& privateFolderRegistry() {
    static PrivateFolderRegistry instance;
    return instance;
}

// The path's own words, "." and ".." taken out, without a trailing "/".
std::filesystem::path privateFolderPath(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path result = std::filesystem::absolute(path, error);
    if (error) result = path;
    result = result.lexically_normal();
    // "/a/b/" ends in an empty name that would match no file's name, so it becomes "/a/b"; the
    // root stays as it is.
    if (!result.has_filename() && result.has_parent_path() && result != result.root_path())
        result = result.parent_path();
    return result;
}

// Whole names are compared, so "/a/bc" is not within "/a/b", while the folder itself counts as
// within.
bool liesWithinFolder(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto inFolder = folder.begin();
    auto inPath = path.begin();
    for (; inFolder != folder.end(); ++inFolder, ++inPath) {
        if (inPath == path.end() || *inPath != *inFolder) return false;
    }
    return true;
}

}  // namespace

void keepPrivate(const std::filesystem::path& folder) {
    if (folder.empty()) return;
    const std::filesystem::path named = privateFolderPath(folder);
    PrivateFolderRegistry& r = privateFolderRegistry();
    const std::lock_guard lock(r.mutex);
    if (std::find(r.folders.begin(), r.folders.end(), named) == r.folders.end()) r.folders.push_back(named);
}

bool inPrivateFolder(const std::filesystem::path& path) {
    if (path.empty()) return false;
    const std::filesystem::path named = privateFolderPath(path);
    PrivateFolderRegistry& r = privateFolderRegistry();
    const std::lock_guard lock(r.mutex);
    return std::any_of(r.folders.begin(), r.folders.end(),
                       [&](const std::filesystem::path& folder) { return liesWithinFolder(named, folder); });
}

mode_t newFileMode(const std::filesystem::path& path) { return inPrivateFolder(path) ? 0600 : 0666; }

mode_t replacementMode(const std::filesystem::path& path, mode_t old) {
    // Both masks drop the file type bits of a full st_mode; in a private folder 0644 becomes 0600
    // and 0755 becomes 0700.
    return inPrivateFolder(path) ? (old & 07700) : (old & 07777);
}

void makePrivateFile(const std::filesystem::path& file) {
    // Without O_TRUNC or O_EXCL an existing file opens with its content untouched, and O_NONBLOCK
    // keeps a FIFO from holding up the call.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return;
    struct stat info {};
    // Checked and changed through the descriptor, so a rename in between cannot turn the change on
    // another file.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) != 0)
        (void)!::fchmod(fd, info.st_mode & 07700);
    ::close(fd);
}

}  // namespace qel::system
