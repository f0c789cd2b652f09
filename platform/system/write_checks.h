// What a write to a file a user named checks before it changes anything, so
// that the whole write (replaced at once) and the streamed one (opened, then
// written piece by piece) refuse the same things with the same reasons: a
// folder, what is no regular file where only regular files go, and an
// existing file the user may not write. Nothing here waits on a pipe.
#pragma once

#include "platform/system/atomic_file_write.h"

#include <filesystem>
#include <sys/stat.h>

namespace qel::system {

struct WriteTargetCheck {
    // Where the write lands (links followed) and, when error is set, why it
    // may not go ahead.
    FileWriteResult result;
    bool exists = false;
    struct stat status {};  // of the existing file
};

WriteTargetCheck checkWriteTarget(const std::filesystem::path& path, OtherFiles others);

// What a file of this kind is refused with (EISDIR for a folder, EINVAL
// "not a regular file"), written into `result`; false when it may be
// written. For a descriptor opened after the check too: something else may
// have been put at the path in between.
bool refuseKind(mode_t mode, OtherFiles others, FileWriteResult& result);

}  // namespace qel::system
