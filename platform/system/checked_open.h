// Opening a file a user named for a writer that streams into it (a log that
// takes records as they come, a listing or an upload with progress): the
// same checks as a whole write (see write_checks.h) before anything is
// changed, with regular files only, links followed and nothing waiting on a
// pipe. An existing file is emptied only once it has passed them, so a
// refusal leaves it as it was.
#pragma once

#include "platform/system/atomic_file_write.h"
#include "platform/system/unique_fd.h"
#include "platform/system/unique_file.h"

#include <filesystem>

namespace qel::system {

enum class OpenFor {
    Replacing,  // emptied, or created
    Appending,  // written at its end, or created
};

struct OpenedFile {
    UniqueFd fd;
    FileWriteResult result;  // the file opened, or why not
    explicit operator bool() const { return static_cast<bool>(fd); }
};

struct OpenedStream {
    UniqueFile stream;
    FileWriteResult result;
    explicit operator bool() const { return static_cast<bool>(stream); }
};

// New files get 0666 less the process's umask.
OpenedFile openForWriting(const std::filesystem::path& path, OpenFor how);
// The same as a buffered C stream, for writers of many small pieces.
OpenedStream openStreamForWriting(const std::filesystem::path& path, OpenFor how);

}  // namespace qel::system
