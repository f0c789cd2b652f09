// An exclusive advisory lock on a folder, held while the owner lives.
//
// Files that are replaced by rename cannot be locked themselves (every
// rewrite is a new file), so writers that read, change and replace a file
// lock its folder instead; two processes changing different keys of one
// settings file at the same time then both keep their change.
#pragma once

#include <filesystem>

namespace qel::system {

class FolderLock {
public:
    // Waits until the lock is free. Unlocked (false) when the folder cannot
    // be opened.
    explicit FolderLock(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace qel::system
