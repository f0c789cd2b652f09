/*
 * Reads a file through one block buffer, translating text on the way, and writes an append file's
 * tail back. open picks the access from the mode letters, records the file's size and, for append,
 * loads the unfinished last block. read takes bytes from nextByte, which does the text translation
 * on top of nextRawByte, and that calls refill when the buffer is used up. The position fields
 * must agree between loadPartialLastBlock, refill and close, since all three compute file offsets
 * from them.
 */
#include "core/target/portable_file.h"

#include "platform/system/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace qel::core {
namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kEndOfText = 26;

// A descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    explicit operator bool() const { return fd_ >= 0; }
    int get() const { return fd_; }

private:
    int fd_;
};

// Only the characters of mode are lowered, so letter has to be passed in lower case.
bool hasLetter(std::string_view mode, char letter) {
    return std::any_of(mode.begin(), mode.end(), [letter](char c) {
        return std::tolower(static_cast<unsigned char>(c)) == letter;
    });
}

// The order of the tests decides when several letters are present: "rw" gives Write and "ra" gives
// Read.
std::optional<PortableFile::Access> accessOf(std::string_view mode) {
    if (hasLetter(mode, 'w')) return PortableFile::Access::Write;
    if (hasLetter(mode, 'r')) return PortableFile::Access::Read;
    if (hasLetter(mode, 'a')) return PortableFile::Access::Append;
    return std::nullopt;
}

// Every open of the named file, the first and those for each block: a FIFO
// or a device put in its place is refused, never waited on.
int openRegular(const std::string& path, int access) {
    // The reason text is dropped; callers see only a negative descriptor. release passes ownership
    // on, so each result goes straight into a Descriptor.
    std::string reason;
    return system::openRegularFile(path, reason, access).release();
}

bool createEmpty(const std::string& path) {
    Descriptor fd(openRegular(path, O_WRONLY | O_CREAT | O_TRUNC));
    return bool(fd);
}

}  // namespace

std::optional<PortableFile> PortableFile::open(std::string_view path, std::string_view mode) {
    const auto access = accessOf(mode);
    if (!access || path.size() > kMaxPath) return std::nullopt;
    // Built in place so that name refers to the copy inside the record. That copy is also
    // null-terminated, which the string_view need not be.
    std::optional<PortableFile> file(std::in_place, std::string(path), *access, hasLetter(mode, 'b'));
    const std::string& name = file->path_;

    // Write empties an existing file, while append creates one only when none is there and so
    // keeps its contents.
    if (*access == Access::Write ||
        (*access == Access::Append && ::access(name.c_str(), F_OK) != 0)) {
        if (!createEmpty(name)) return std::nullopt;
    }
    Descriptor fd(openRegular(name, *access == Access::Read ? O_RDONLY : O_RDWR));
    if (!fd) return std::nullopt;
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) return std::nullopt;
    file->size_ = status.st_size;
    file->buffer_.resize(kBlockSize);

    // Has to come after size_ and buffer_ are set, because it uses both.
    if (*access == Access::Append && !file->loadPartialLastBlock()) return std::nullopt;
    return file;
}

bool PortableFile::loadPartialLastBlock() {
    // With a size of 70000, bufferPosition_ becomes 65536 and index_ 4464, the bytes in the
    // unfinished block. A size that is a multiple of the block leaves index_ at 0 and needs no
    // read.
    bufferPosition_ = size_ - size_ % std::int64_t(kBlockSize);
    index_ = std::size_t(size_ % std::int64_t(kBlockSize));
    // close adds validCount_ to bufferPosition_, so it must be 0 for the tail to go back where it
    // came from.
    validCount_ = 0;
    if (index_ == 0) return true;
    Descriptor fd(openRegular(path_, O_RDONLY));
    if (!fd) return false;
    const ssize_t got = ::pread(fd.get(), buffer_.data(), index_, bufferPosition_);
    // A short read counts as failure; otherwise close would write back bytes that were not read
    // from the file.
    return got == ssize_t(index_);
}

bool PortableFile::refill() {
    // The next block starts right after the valid bytes, so a short read is continued without a
    // gap.
    const std::int64_t next = bufferPosition_ + std::int64_t(validCount_);
    if (next >= size_) {
        end_ = true;
        return false;
    }
    Descriptor fd(openRegular(path_, O_RDONLY));
    const ssize_t got = fd ? ::pread(fd.get(), buffer_.data(), kBlockSize, next) : -1;
    // Zero bytes before the recorded size also counts as an error, not as the end of the file.
    if (got <= 0) {
        error_ = true;
        return false;
    }
    bufferPosition_ = next;
    validCount_ = std::size_t(got);
    index_ = 0;
    return true;
}

std::optional<std::uint8_t> PortableFile::nextRawByte() {
    if (pushedBack_) {
        const auto byte = *pushedBack_;
        pushedBack_.reset();
        return byte;
    }
    if (access_ != Access::Read) {
        // Only read files deliver bytes; the others sit at their end.
        end_ = true;
        return std::nullopt;
    }
    if (index_ >= validCount_ && !refill()) return std::nullopt;
    return buffer_[index_++];
}

// In text mode 13 10 becomes 10, while 13 65 is delivered unchanged, with 65 held in pushedBack_
// for the next call. Byte 26 ends the file and is not delivered.
std::optional<std::uint8_t> PortableFile::nextByte() {
    auto byte = nextRawByte();
    if (!byte || binary_) return byte;
    if (*byte == kEndOfText) {
        end_ = true;
        return std::nullopt;
    }
    if (*byte == kCarriageReturn) {
        // Looking past a final carriage return makes refill set end_. Restoring the flag leaves
        // the end to be reported by the next call, which finds no byte.
        const bool wasEnd = end_;
        const auto following = nextRawByte();
        if (following && *following == kLineFeed) return kLineFeed;
        if (following) pushedBack_ = following;
        // A carriage return at the very end is still delivered.
        end_ = wasEnd;
    }
    return byte;
}

std::size_t PortableFile::read(std::span<std::byte> out, std::size_t itemSize,
                               std::size_t itemCount) {
    std::size_t written = 0;
    for (std::size_t item = 0; item < itemCount; ++item) {
        for (std::size_t i = 0; i < itemSize; ++i) {
            // Tested before nextByte so that a full out does not consume a byte that would then be
            // lost.
            if (error_ || end_ || written >= out.size()) return item;
            const auto byte = nextByte();
            if (!byte) return item;
            out[written++] = std::byte(*byte);
        }
    }
    return itemCount;
}

bool PortableFile::close() {
    if (access_ == Access::Read || index_ == 0) return true;
    Descriptor fd(openRegular(path_, O_WRONLY));
    if (!fd) return false;
    // For the 70000-byte append file this is 65536 + 0, and 4464 bytes are written there.
    const std::int64_t at = bufferPosition_ + std::int64_t(validCount_);
    return ::pwrite(fd.get(), buffer_.data(), index_, at) == ssize_t(index_);
}

}  // namespace qel::core
