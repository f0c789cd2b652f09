/*
 * Reads a regular file through one fixed buffer. The constructor opens the file and checks its
 * size, fill() loads the buffer and counts what has been read, and readLine and readAll take bytes
 * from between start_ and end_, so the two may be mixed on one reader. Every failure goes through
 * fail(), which leaves the reader false for good.
 */
#include "platform/system/bounded_file_reader.h"

#include "platform/system/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qel::system {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

// The largest unit that divides the limit exactly, so no rounding misstates it: 3145728 gives "3
// MB", 2048 gives "2 KB", 1536 gives "1536 bytes".
std::string sizeText(std::uint64_t bytes) {
    if (bytes >= (std::uint64_t(1) << 20) && bytes % (std::uint64_t(1) << 20) == 0)
        return std::to_string(bytes >> 20) + " MB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KB";
    return std::to_string(bytes) + " bytes";
}

std::string tooLarge(std::uint64_t maxBytes) { return "larger than " + sizeText(maxBytes); }

}  // namespace

BoundedFileReader::BoundedFileReader(const std::filesystem::path& path, std::uint64_t maxBytes)
    : BoundedFileReader(openRegularFile(path), path, maxBytes) {}

BoundedFileReader::BoundedFileReader(FileForReading opened, const std::filesystem::path& path, std::uint64_t maxBytes)
    : fd_(std::move(opened.fd)), path_(path), maxBytes_(maxBytes) {
    if (!fd_) {
        missing_ = opened.error == ENOENT;
        fail(std::move(opened.reason), opened.error);
        return;
    }
    struct stat status {};
    if (::fstat(fd_.get(), &status) != 0) {
        fail(std::strerror(errno), errno);
        return;
    }
    // A file may report less than it will yield, so this spares reading one that is plainly too
    // large and fill() still counts the bytes.
    if (status.st_size < 0 || std::uint64_t(status.st_size) > maxBytes_) {
        fail(tooLarge(maxBytes_), EFBIG);
        return;
    }
    buffer_.resize(kChunk);
}

// failure_ always holds at least ": ", so operator bool turns false even for an empty reason.
// Setting atEnd_ keeps fill() from reading the closed descriptor.
void BoundedFileReader::fail(std::string reason, int error) {
    reason_ = std::move(reason);
    error_ = error;
    failure_ = path_.string() + ": " + reason_;
    fd_.reset();
    atEnd_ = true;
}

// Call it only once the buffer is used up: it drops whatever lies between start_ and end_. False
// means the end or a failure, which callers tell apart by operator bool.
bool BoundedFileReader::fill() {
    if (atEnd_) return false;
    start_ = end_ = 0;
    for (;;) {
        const ssize_t got = ::read(fd_.get(), buffer_.data(), buffer_.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            fail(std::strerror(errno), errno);
            return false;
        }
        if (got == 0) {
            atEnd_ = true;
            return false;
        }
        readSoFar_ += std::uint64_t(got);
        // A file that grows while it is read is held to the same limit.
        if (readSoFar_ > maxBytes_) {
            fail(tooLarge(maxBytes_), EFBIG);
            return false;
        }
        end_ = std::size_t(got);
        return true;
    }
}

bool BoundedFileReader::readLine(std::string& line, std::size_t maxLine) {
    line.clear();
    lineCut_ = false;
    if (!*this) return false;
    // Tells an empty line from the end of the file: "a\n\n" gives "a", then "", then false. A last
    // line without '\n' is still returned.
    bool any = false;
    for (;;) {
        if (start_ == end_ && !fill()) {
            if (!*this) return false;
            break;
        }
        any = true;
        const char* begin = buffer_.data() + start_;
        const auto* newline = static_cast<const char*>(std::memchr(begin, '\n', end_ - start_));
        const std::size_t length = newline ? std::size_t(newline - begin) : end_ - start_;
        // What the line may still take, never below zero. With maxLine 4, "abcdef\n" keeps "abcd"
        // and is marked cut; later pieces find room 0 and are only skipped.
        const std::size_t room = maxLine - std::min(maxLine, line.size());
        line.append(begin, std::min(length, room));
        if (length > room) lineCut_ = true;
        start_ += length;
        if (newline) {
            ++start_;
            break;
        }
    }
    if (!any) return false;
    // In a cut line the last byte kept is not the one before the '\n', so a '\r' there is text and
    // stays.
    if (!lineCut_ && !line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

std::optional<std::string> BoundedFileReader::readAll() {
    if (!*this) return std::nullopt;
    // Starts with what an earlier readLine left in the buffer.
    std::string text(buffer_.data() + start_, end_ - start_);
    start_ = end_;
    while (fill()) {
        text.append(buffer_.data(), end_);
        start_ = end_;
    }
    if (!*this) return std::nullopt;
    return text;
}

std::optional<std::string> readBoundedFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                                           std::string& failure) {
    BoundedFileReader reader(path, maxBytes);
    auto text = reader.readAll();
    failure = reader.failure();
    return text;
}

}  // namespace qel::system
