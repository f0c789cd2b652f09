// Reading a file a user named, within bounds. Only a regular file is read: a
// FIFO or a device named in its place would hold the reader up until someone
// wrote to it, or never end. A file larger than the reader's limit is
// refused before any of it is read, and one that grows past the limit while
// it is read fails then. Lines come one at a time, each cut to the length
// its reader can use; the rest of a longer line is read past without ever
// being held, so one endless line costs no more memory than a short one.
#pragma once

#include "platform/system/regular_file.h"
#include "platform/system/unique_fd.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qel::system {

class BoundedFileReader {
public:
    BoundedFileReader(const std::filesystem::path& path, std::uint64_t maxBytes);
    // Reads what the caller opened (or names why it could not) as `path`.
    BoundedFileReader(FileForReading opened, const std::filesystem::path& path, std::uint64_t maxBytes);

    // Open, and nothing has failed since.
    explicit operator bool() const { return failure_.empty(); }
    // "<path>: <reason>" once opening or reading failed, else empty.
    const std::string& failure() const { return failure_; }
    // Why it failed, without the path, and the system's error number for it.
    const std::string& reason() const { return reason_; }
    int error() const { return error_; }
    // It failed because there is no such file.
    bool missing() const { return missing_; }

    // The next line without its '\n' (a '\r' before it goes too), at most
    // maxLine bytes of it. False at the end of the file and after a failure.
    bool readLine(std::string& line, std::size_t maxLine);
    // The line readLine gave last was longer than it was allowed to be.
    bool lineWasCut() const { return lineCut_; }

    // The rest of the file; nothing after a failure.
    std::optional<std::string> readAll();

private:
    bool fill();
    void fail(std::string reason, int error);

    UniqueFd fd_;
    std::filesystem::path path_;
    std::uint64_t maxBytes_;
    std::uint64_t readSoFar_ = 0;
    std::vector<char> buffer_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
    bool lineCut_ = false;
    bool missing_ = false;
    std::string failure_;
    std::string reason_;
    int error_ = 0;
};

// The whole of a regular file of at most maxBytes, or nothing with the
// reader's failure in `failure`.
std::optional<std::string> readBoundedFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                                           std::string& failure);

}  // namespace qel::system
