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

int lastError() { return errno != 0 ? errno : EIO; }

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

// A device or a pipe: written where it is. Opened without waiting, so a pipe
// nobody reads is refused instead of blocking the program.
int writeInPlace(const std::filesystem::path& target, std::string_view contents, int flags) {
    errno = 0;
    const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | flags);
    if (fd < 0) return lastError();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    errno = 0;
    int error = writeAll(fd, contents.data(), contents.size()) ? 0 : lastError();
    errno = 0;
    if (::close(fd) != 0 && error == 0) error = lastError();
    return error;
}

// The file a write goes to, symbolic links followed; empty when none can be named.
std::filesystem::path resolvedTarget(const std::filesystem::path& path, int& error) {
    error = 0;
    if (path.empty()) {
        error = ENOENT;
        return {};
    }
    std::filesystem::path target = path;
    std::error_code ec;
    if (std::filesystem::is_symlink(target, ec)) {
        const auto resolved = std::filesystem::weakly_canonical(target, ec);
        if (ec) {
            error = ec.value();
            return {};
        }
        target = resolved;
    }
    if (target.filename().empty()) {
        error = EISDIR;
        return {};
    }
    return target;
}

int replaceRegular(const std::filesystem::path& target, const struct stat* old, std::string_view head,
                   std::string_view tail) {
    std::string temporary;
    errno = 0;
    const int fd = openSibling(target, temporary);
    if (fd < 0) return lastError();
    if (old) ::fchmod(fd, old->st_mode & 07777);

    errno = 0;
    int error = writeAll(fd, head.data(), head.size()) && writeAll(fd, tail.data(), tail.size()) && ::fsync(fd) == 0
                    ? 0
                    : lastError();
    errno = 0;
    if (::close(fd) != 0 && error == 0) error = lastError();
    errno = 0;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = lastError();
    if (error != 0) {
        ::unlink(temporary.c_str());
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
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return lastError();
    char buffer[65536];
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = lastError();
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return error;
}

}  // namespace

int replaceFileContents(const std::filesystem::path& path, std::string_view contents) {
    int error = 0;
    const std::filesystem::path target = resolvedTarget(path, error);
    if (error != 0) return error;
    struct stat old{};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        if (S_ISDIR(old.st_mode)) return EISDIR;
        return writeInPlace(target, contents, O_TRUNC);
    }
    return replaceRegular(target, exists ? &old : nullptr, contents, {});
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view contents) {
    return replaceFileContents(path, contents) == 0;
}

int appendFileContents(const std::filesystem::path& path, std::string_view text) {
    int error = 0;
    const std::filesystem::path target = resolvedTarget(path, error);
    if (error != 0) return error;
    struct stat old{};
    if (::stat(target.c_str(), &old) != 0) return replaceRegular(target, nullptr, {}, text);
    if (S_ISDIR(old.st_mode)) return EISDIR;
    if (!S_ISREG(old.st_mode)) return writeInPlace(target, text, O_APPEND);
    std::string before;
    if (const int readError = readWhole(target, before); readError != 0) return readError;
    return replaceRegular(target, &old, before, text);
}

}  // namespace qel::system
