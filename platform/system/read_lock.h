// Reading a file that writers may rewrite in place: the reader holds a
// shared lock on it while it reads, and a writer holds the exclusive one
// (LockFile with LockOn::TheFile) from before its first byte to after its
// last, so a reader sees the file before a write or after it, never half
// of one. A file replaced by a rename needs no lock (its readers keep the
// old file whole), and a reader that finds the name leading to another file
// once it holds the lock reads that one instead.
//
// The locks are advisory: a program that holds the exclusive lock for long
// makes readers give up after their wait, as one that holds a shared lock
// makes writers give up after theirs.
#pragma once

#include "platform/system/regular_file.h"

#include <chrono>
#include <filesystem>

namespace qel::system {

// The regular file opened for reading with the shared lock held until the
// descriptor is closed; or why not, EWOULDBLOCK when a writer kept the
// exclusive lock for all of `wait`. Where the file system takes no locks,
// the file is read without one.
FileForReading openSharedLocked(const std::filesystem::path& path, std::chrono::milliseconds wait);

}  // namespace qel::system
