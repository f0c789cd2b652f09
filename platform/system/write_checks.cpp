#include "platform/system/write_checks.h"

#include "platform/system/write_all.h"
#include "platform/system/write_target.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qel::system {

bool refuseKind(mode_t mode, OtherFiles others, FileWriteResult& result) {
    if (S_ISDIR(mode)) {
        result = FileWriteResult::of(result.file, result.target, EISDIR);
        return true;
    }
    if (!S_ISREG(mode) && others == OtherFiles::Refused) {
        result = FileWriteResult::of(result.file, result.target, EINVAL, "not a regular file");
        return true;
    }
    return false;
}

WriteTargetCheck checkWriteTarget(const std::filesystem::path& path, OtherFiles others) {
    WriteTargetCheck check;
    int error = 0;
    std::filesystem::path target = writeTarget(path, error);
    check.result = FileWriteResult::of(path, target, error);
    if (error != 0) return check;
    check.exists = ::stat(target.c_str(), &check.status) == 0;
    if (!check.exists || refuseKind(check.status.st_mode, others, check.result)) return check;
    if (S_ISREG(check.status.st_mode)) {
        // A rename would replace a file the user may not write as readily as
        // any other; opening it asks the system whether they may. A regular
        // file opens at once and keeps what it holds.
        errno = 0;
        const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) check.result = FileWriteResult::of(path, target, lastErrorNumber());
        else ::close(fd);
    }
    return check;
}

}  // namespace qel::system
