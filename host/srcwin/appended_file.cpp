#include "host/srcwin/appended_file.h"

#include <cerrno>

namespace qel::host {

namespace {
int lastError() { return errno != 0 ? errno : EIO; }
}  // namespace

bool AppendedFile::open(const std::string& path, int& error) {
    errno = 0;
    file_.reset(std::fopen(path.c_str(), "a"));
    error = file_ ? 0 : lastError();
    path_ = file_ ? path : std::string();
    return file_ != nullptr;
}

int AppendedFile::writeLine(std::string_view line) {
    if (!file_) return EBADF;
    errno = 0;
    const bool written = std::fwrite(line.data(), 1, line.size(), file_.get()) == line.size() &&
                         std::fputc('\n', file_.get()) != EOF && std::fflush(file_.get()) == 0;
    return written ? 0 : lastError();
}

int AppendedFile::close() {
    if (!file_) return 0;
    errno = 0;
    const int error = std::fclose(file_.release()) != 0 ? lastError() : 0;
    path_.clear();
    return error;
}

}  // namespace qel::host
