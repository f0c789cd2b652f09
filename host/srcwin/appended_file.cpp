/*
 * Writes a text file line by line through a descriptor held from open until close; while none is
 * held, writeLine gives EBADF and close gives 0.
 */
#include "host/srcwin/appended_file.h"

#include "platform/system/checked_open.h"
#include "platform/system/write_all.h"

#include <cerrno>
#include <unistd.h>

namespace qel::host {

system::FileWriteResult AppendedFile::open(const std::string& path) {
    system::OpenedFile opened = system::openForWriting(path, system::OpenFor::Appending);
    fd_ = std::move(opened.fd);
    path_ = fd_ ? path : std::string();
    return std::move(opened.result);
}

int AppendedFile::writeLine(std::string_view line) {
    if (!fd_) return EBADF;
    std::string text;
    text.reserve(line.size() + 1);
    text.append(line).push_back('\n');
    errno = 0;
    return system::writeAll(fd_.get(), text.data(), text.size()) ? 0 : system::lastErrorNumber();
}

int AppendedFile::close() {
    if (!fd_) return 0;
    errno = 0;
    // The descriptor is released before the system call, so this object no longer holds it even
    // when the close fails.
    const int error = ::close(fd_.release()) != 0 ? system::lastErrorNumber() : 0;
    path_.clear();
    return error;
}

}  // namespace qel::host
