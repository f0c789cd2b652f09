// Who holds a lock taken with flock(2) on a file, as the kernel lists it
// (/proc/locks), so that a writer kept waiting can name the process that
// keeps it waiting rather than guess at "another program".
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace qel::system {

struct LockHolder {
    pid_t pid = 0;
    std::string name;      // the process's command name; empty when unknown
    bool stopped = false;  // stopped by a signal or a debugger: it holds the lock until someone lets it go on
};

// The process holding an flock(2) lock on the file `fd` is open on, or
// nothing when none is listed or the list cannot be read (another process
// namespace, no /proc).
std::optional<LockHolder> flockHolderOf(int fd);
// The same for the regular file at `path`, opened for the look alone.
std::optional<LockHolder> flockHolderOf(const std::filesystem::path& path);

// "process 1234 (name), stopped" and the like, for a message.
std::string describe(const LockHolder& holder);
// The holder of the lock on the file `fd` or `path` is open on, described;
// empty when none is listed.
std::string holderNamed(int fd);
std::string holderNamed(const std::filesystem::path& path);

}  // namespace qel::system
