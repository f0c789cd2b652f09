// Reading a file that writers may rewrite in place: the reader holds a
// shared lock on it while it reads, and a writer holds the exclusive one
// (LockFile with LockOn::TheFile) from before its first byte to after its
// last, so a reader sees the file before a write or after it, never half
// of one. A file replaced by a rename needs no lock (its readers keep the
// old file whole), and a reader that finds the name leading to another file
// once it holds the lock reads that one instead.
//
// The locks are advisory, and anyone who may read the file may take one:
// another user can keep the exclusive lock (or a shared one) for as long as
// they like. A writer holds its lock for a few milliseconds, so a lock kept
// longer than `kKeptLockPatience` is taken for one that no writer keeps,
// unless a writer of this program holds its lock file meanwhile: on a busy
// machine or disk a write can take far longer, and its lock is waited for
// the reader's whole wait. A writer that keeps it past even that (a stopped
// process) is read past as well, without a word against another program,
// and its locks are not waited for again while it keeps them.
// From then on this process waits for that file's lock no more (each later
// reader or writer tries once, without waiting), and reads it without the
// lock: two reads that agree, of a file whose size and times stayed as they
// were, make one whole copy. Nobody who writes in place can write it while
// the lock is kept, so that copy is as good as a locked one. The mark goes
// once a writer has the exclusive lock again; a file replaced by a rename is
// a new file, free of the lock.
#pragma once

#include "platform/system/regular_file.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qel::system {

// Far longer than any writer holds the lock; short enough that a person at
// start-up or exit hardly notices it once.
inline constexpr std::chrono::milliseconds kKeptLockPatience{500};

// One whole copy of a file read under the readers' lock, or why not.
struct ConsistentRead {
    std::optional<std::string> text;  // an empty text for a file that is not there
    bool missing = false;             // the file is not there
    int error = 0;                    // the system's error number, when there is no text
    std::string reason;               // the same in words
    // This read found, first in this process, that another program keeps
    // the file locked: the caller names it to the person once.
    bool keptLockFound = false;
    // Who kept it then, as describe() (lock_holder.h) names the process;
    // empty when the kernel lists nobody.
    std::string keptBy;
};

// The whole regular file of at most `maxBytes`, taken under the shared
// lock, which it waits for at most `wait` (and kKeptLockPatience at most
// while no writer of this program is at work), or without it once another
// program is found to keep the exclusive lock.
// Where the file system takes no locks, the file is read without one.
ConsistentRead readConsistently(const std::filesystem::path& path, std::uint64_t maxBytes,
                                std::chrono::milliseconds wait);

// Whether the writers' lock file at `lockPath` is held by a writer this
// process has already waited a whole wait for: a writer does not wait for
// it again.
bool writerLockOutwaited(const std::filesystem::path& lockPath);
// Marks the writers' lock file at `lockPath`, held past a whole wait.
void markWriterLockOutwaited(const std::filesystem::path& lockPath);

// Whether another program is known to keep the file at `path` locked, so
// that a writer does not wait for its lock either.
bool lockKeptElsewhere(const std::filesystem::path& path);
// Marks the file at `path` as kept locked by another program; true when it
// was not marked yet.
bool markLockKeptElsewhere(const std::filesystem::path& path);
// The writer has the file's exclusive lock: nobody keeps it any more.
void forgetLockKeptElsewhere(const std::filesystem::path& path);

}  // namespace qel::system
