// The locks a source file is edited under: the editing view holds a read
// lock (others may read the file, nobody may lock it for writing), a file
// another process holds a write lock on cannot be edited, and a file
// without write permission is read-only. Open-file-description locks, so a
// lock belongs to the open file, not to the process.
#pragma once

#include "platform/portable_types.h"

#include <string>

namespace qel::srcwin {

class QEL_EXPORT FileAccess {
public:
    FileAccess() = default;
    FileAccess(const FileAccess&) = delete;
    FileAccess& operator=(const FileAccess&) = delete;
    ~FileAccess() { Release(); }

    // Another open file holds a write lock on the file.
    static bool IsAlreadyOpenFile(const std::string& path);
    // The file cannot be written (or its status cannot be read).
    static bool IsReadOnlyFile(const std::string& path);
    // Opens the file for reading and holds a read lock on it; false when
    // either failed (nothing is held then).
    bool SetShareReadFile(const std::string& path);
    // Closes the held file, releasing its lock.
    void Release();
    bool Holding() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace qel::srcwin
