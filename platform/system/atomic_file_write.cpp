#include "platform/system/atomic_file_write.h"

#include "platform/system/write_all.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qel::system {
namespace {

// Opens a new, unique file next to the target. Created with 0666 so that the
// process's umask decides a new file's mode, as it would for a plain create.
int openSibling(const std::filesystem::path& target, std::string& name) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = (target.parent_path() /
                ("." + target.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
                 std::to_string(counter++)))
                   .string();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

bool writeFileAtomically(const std::filesystem::path& path, std::string_view contents) {
    if (path.empty()) return false;
    std::filesystem::path target = path;
    std::error_code ec;
    if (std::filesystem::is_symlink(target, ec)) {
        const auto resolved = std::filesystem::weakly_canonical(target, ec);
        if (ec) return false;
        target = resolved;
    }
    if (target.filename().empty()) return false;

    std::string temporary;
    const int fd = openSibling(target, temporary);
    if (fd < 0) return false;

    struct stat old{};
    if (::stat(target.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);

    const bool written = writeAll(fd, contents.data(), contents.size()) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Make the rename itself survive a crash.
    const std::string folder =
        target.parent_path().empty() ? std::string(".") : target.parent_path().string();
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace qel::system
