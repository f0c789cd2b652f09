#include "platform/system/atomic_file_write.h"

#include "platform/system/in_place_write.h"
#include "platform/system/private_folders.h"
#include "platform/system/unique_fd.h"
#include "platform/system/write_all.h"
#include "platform/system/write_checks.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <sys/random.h>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qel::system {
namespace {

// Opens a new, unique file next to the target, created with `mode` less the
// process's umask. Its name ends in a number nobody can foresee: in a folder
// others may write, names made ready in advance (links, files) would
// otherwise be taken before the writer comes to them.
int openSibling(const std::filesystem::path& target, mode_t mode, std::string& name) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint32_t unforeseen = 0;
        if (::getrandom(&unforeseen, sizeof unforeseen, GRND_NONBLOCK) != sizeof unforeseen)
            unforeseen = static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", unforeseen);
        name = (target.parent_path() /
                ("." + target.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
                 std::to_string(counter++) + "-" + suffix))
                   .string();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// A device or a pipe: written where it is. Opened without waiting, so a pipe
// nobody reads is refused instead of blocking the program.
int writeInPlace(const std::filesystem::path& target, std::string_view contents, int flags) {
    errno = 0;
    const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | flags);
    if (fd < 0) return lastErrorNumber();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    errno = 0;
    int error = writeAll(fd, contents.data(), contents.size()) ? 0 : lastErrorNumber();
    errno = 0;
    if (::close(fd) != 0 && error == 0) error = lastErrorNumber();
    return error;
}

// No file may be made or renamed in the folder, though the file itself may
// be writable.
bool folderRefused(int error) { return error == EACCES || error == EPERM; }

// The process may not give a file this owner or group (EINVAL: an id the
// user namespace cannot name).
bool ownerRefused(int error) { return error == EPERM || error == EINVAL; }

// Gives the replacement the old file's owner, group and mode, in that order:
// a change of owner clears the set-id bits. In a private folder the mode
// keeps the owner's bits alone.
int takeOwnerAndMode(int fd, const std::filesystem::path& target, const struct stat& old) {
    struct stat now {};
    errno = 0;
    if (::fstat(fd, &now) != 0) return lastErrorNumber();
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return lastErrorNumber();
    return ::fchmod(fd, replacementMode(target, old.st_mode)) == 0 ? 0 : lastErrorNumber();
}

// The old file's `head` bytes stay; `tail` follows them. Beside-then-rename
// where the folder allows it and the replacement can be what the old file
// was, else in place where that is allowed (EWOULDBLOCK where not).
int replaceRegular(const std::filesystem::path& target, const struct stat* old, std::string_view head,
                   std::string_view tail, InPlace inPlace) {
    const auto writeWhereItIs = [inPlace](const std::filesystem::path& file, std::uint64_t offset,
                                          std::string_view text) {
        return inPlace == InPlace::Refused ? EWOULDBLOCK : system::rewriteInPlace(file, offset, text);
    };
    // Another name of the file would keep the old contents.
    if (old && old->st_nlink > 1) return writeWhereItIs(target, head.size(), tail);
    std::string temporary;
    errno = 0;
    // A new file's mode is the umask's to decide, as for a plain create,
    // but in a private folder it is the owner's alone. A replacement is its
    // maker's alone until it has the old file's owner, group and mode: the
    // new contents are never open to anyone the old file kept out, not even
    // for a moment.
    UniqueFd fd(openSibling(target, old ? (old->st_mode & S_IRWXU) : newFileMode(target), temporary));
    if (!fd) {
        const int error = lastErrorNumber();
        // Every name tried was taken: the file is written where it is.
        if (old && (folderRefused(error) || error == EEXIST)) return writeWhereItIs(target, head.size(), tail);
        return error;
    }
    if (old) {
        if (const int error = takeOwnerAndMode(fd.get(), target, *old); error != 0) {
            fd.reset();
            ::unlink(temporary.c_str());
            // Someone else's file this process may write but not give them:
            // written where it is, it stays theirs.
            return ownerRefused(error) ? writeWhereItIs(target, head.size(), tail) : error;
        }
    }

    errno = 0;
    int error = writeAll(fd.get(), head.data(), head.size()) && writeAll(fd.get(), tail.data(), tail.size()) &&
                        ::fsync(fd.get()) == 0
                    ? 0
                    : lastErrorNumber();
    errno = 0;
    if (::close(fd.release()) != 0 && error == 0) error = lastErrorNumber();
    errno = 0;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = lastErrorNumber();
    if (error != 0) {
        ::unlink(temporary.c_str());
        // A sticky folder lets only the file's owner replace it.
        if (old && folderRefused(error)) return writeWhereItIs(target, head.size(), tail);
        return error;
    }
    // Make the rename itself survive a crash.
    const std::string folder =
        target.parent_path().empty() ? std::string(".") : target.parent_path().string();
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

// The whole of a regular file, or its error.
int readWhole(const std::filesystem::path& file, std::string& text) {
    errno = 0;
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return lastErrorNumber();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return lastErrorNumber();
        if (n == 0) return 0;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

enum class Mode { Replace, Append };

FileWriteResult write(const std::filesystem::path& path, std::string_view text, OtherFiles others, Mode mode,
                      InPlace inPlace = InPlace::WhereNeeded) {
    const WriteTargetCheck check = checkWriteTarget(path, others);
    if (check.result.error != 0) return check.result;
    const std::filesystem::path& target = check.result.target;
    const auto finished = [&](int error) { return FileWriteResult::of(path, target, error); };
    if (!check.exists) return finished(replaceRegular(target, nullptr, {}, text, inPlace));
    if (!S_ISREG(check.status.st_mode))
        return finished(writeInPlace(target, text, mode == Mode::Append ? O_APPEND : O_TRUNC));
    if (mode == Mode::Replace) return finished(replaceRegular(target, &check.status, {}, text, inPlace));
    std::string before;
    if (const int readError = readWhole(target, before); readError != 0) return finished(readError);
    return finished(replaceRegular(target, &check.status, before, text, inPlace));
}

}  // namespace

FileWriteResult FileWriteResult::of(std::filesystem::path file, std::filesystem::path target, int error,
                                    const char* reason) {
    FileWriteResult result{std::move(file), std::move(target), error, {}};
    if (error != 0) result.reason = reason ? reason : std::strerror(error);
    return result;
}

std::string FileWriteResult::failure() const {
    std::string text = file.string();
    if (!target.empty() && target != file) text += " (a link to " + target.string() + ")";
    return text + ": " + reason;
}

FileWriteResult writeFileContents(const std::filesystem::path& path, std::string_view contents, OtherFiles others,
                                  InPlace inPlace) {
    return write(path, contents, others, Mode::Replace, inPlace);
}

FileWriteResult appendToFile(const std::filesystem::path& path, std::string_view text, OtherFiles others) {
    return write(path, text, others, Mode::Append);
}

int replaceFileContents(const std::filesystem::path& path, std::string_view contents) {
    return writeFileContents(path, contents).error;
}

int appendFileContents(const std::filesystem::path& path, std::string_view text) {
    return appendToFile(path, text).error;
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view contents) {
    return replaceFileContents(path, contents) == 0;
}

}  // namespace qel::system
