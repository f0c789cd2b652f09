// What a test of failing writes needs to make a write fail for real.
//
// Root passes every permission check, so where permission bits are what a
// test is about (a folder the user may not write) the step runs as the
// unprivileged user "nobody" while a `PermissionsApply` lives; only the
// effective ids change, so root's are put back afterwards. The paths the
// step uses must be reachable for "nobody".
//
// A full disk is the process's file-size limit: writing past it fails with
// EFBIG as a full disk fails with ENOSPC, and the signal it would raise is
// ignored while the limit holds.
#pragma once

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

namespace qel::test {

class PermissionsApply {
public:
    PermissionsApply() {
        if (::geteuid() != 0) return;
        group_ = ::setegid(kNobody) == 0;
        user_ = group_ && ::seteuid(kNobody) == 0;
    }
    ~PermissionsApply() {
        if (user_) (void)!::seteuid(0);
        if (group_) (void)!::setegid(0);
    }
    PermissionsApply(const PermissionsApply&) = delete;
    PermissionsApply& operator=(const PermissionsApply&) = delete;

    // False when running as root and the ids could not be given up.
    explicit operator bool() const { return ::geteuid() != 0; }

private:
    static constexpr uid_t kNobody = 65534;
    bool group_ = false;
    bool user_ = false;
};

// Modes for a folder the user may not write, with a writable file in it,
// that "nobody" can reach.
inline constexpr std::filesystem::perms kOpenFolder =
    std::filesystem::perms::owner_all | std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
    std::filesystem::perms::others_read | std::filesystem::perms::others_exec;
inline constexpr std::filesystem::perms kReadOnlyFolder = kOpenFolder & ~std::filesystem::perms::owner_write;
inline constexpr std::filesystem::perms kWritableFile =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read |
    std::filesystem::perms::group_write | std::filesystem::perms::others_read | std::filesystem::perms::others_write;

class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before_{};
    void (*previous_)(int) = nullptr;
};

}  // namespace qel::test
