// Opening a file that a user, a program or a client named. Only a regular
// file is taken: a FIFO named in its place would hold the opener up in
// open() until some other process opened its other end, and a device or a
// folder holds nothing a reader of files can use. The name is opened
// without waiting, what it opened is looked at, and anything but a regular
// file is refused at once; the descriptor handed back blocks again as any
// file's does.
#pragma once

#include "platform/system/unique_fd.h"

#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <string>

namespace qel::system {

// The file opened with `access` (O_RDONLY, O_WRONLY or O_RDWR, with O_CREAT,
// O_TRUNC or O_APPEND as wanted; a new file gets 0666 less the umask), or
// nothing with why in `reason`. errno tells a file that is not there
// (ENOENT) and a folder (EISDIR) from the rest; anything else that is no
// regular file gives EINVAL.
UniqueFd openRegularFile(const std::filesystem::path& path, std::string& reason, int access = O_RDONLY);
// A file opened for reading, or why not: the system's error number and its
// words.
struct FileForReading {
    UniqueFd fd;
    int error = 0;
    std::string reason;
    explicit operator bool() const { return static_cast<bool>(fd); }
};
FileForReading openRegularFile(const std::filesystem::path& path);
// The same for reading as a C stream, which the caller closes.
std::FILE* openRegularStream(const std::filesystem::path& path, std::string& reason);

}  // namespace qel::system
