/*
 * Opens a file for streaming in a fixed order: check the name, open without emptying, check again
 * what was really opened, and only then truncate. The descriptor reaches the caller's result after
 * the last step, so a refusal on the way closes it and returns just the reason. The stream variant
 * wraps that descriptor.
 */
#include "platform/system/checked_open.h"

#include "platform/system/write_all.h"
#include "platform/system/write_checks.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qel::system {

OpenedFile openForWriting(const std::filesystem::path& path, OpenFor how) {
    WriteTargetCheck check = checkWriteTarget(path, OtherFiles::Refused);
    OpenedFile opened{UniqueFd(), std::move(check.result)};
    if (opened.result.error != 0) return opened;
    const auto refused = [&](int error) {
        opened.fd.reset();
        opened.result = FileWriteResult::of(opened.result.file, opened.result.target, error);
        return std::move(opened);
    };
    // Not emptied yet: what is found open may still be refused.
    errno = 0;
    // The name may have changed since the check: O_NOFOLLOW refuses a link put there, and
    // O_NONBLOCK keeps a pipe from holding up the open.
    UniqueFd fd(::open(opened.result.target.c_str(),
                       O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC |
                           (how == OpenFor::Appending ? O_APPEND : 0),
                       0666));
    if (!fd) return refused(lastErrorNumber());
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) return refused(lastErrorNumber());
    if (refuseKind(status.st_mode, OtherFiles::Refused, opened.result)) return opened;
    errno = 0;
    // Non-blocking mode was wanted for the open alone; the caller gets an ordinary blocking
    // descriptor.
    if (::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0) return refused(lastErrorNumber());
    if (how == OpenFor::Replacing && ::ftruncate(fd.get(), 0) != 0) return refused(lastErrorNumber());
    opened.fd = std::move(fd);
    return opened;
}

OpenedStream openStreamForWriting(const std::filesystem::path& path, OpenFor how) {
    OpenedFile opened = openForWriting(path, how);
    OpenedStream stream{UniqueFile(), std::move(opened.result)};
    if (!opened.fd) return stream;
    errno = 0;
    // With fdopen, "w" does not truncate; openForWriting has already done that. Until it succeeds,
    // opened.fd still owns the descriptor and closes it on failure.
    stream.stream.reset(::fdopen(opened.fd.get(), how == OpenFor::Appending ? "a" : "w"));
    if (!stream.stream) {
        stream.result = FileWriteResult::of(stream.result.file, stream.result.target, lastErrorNumber());
        return stream;
    }
    opened.fd.release();  // the stream closes it now
    return stream;
}

}  // namespace qel::system
