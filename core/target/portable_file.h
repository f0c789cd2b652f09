// A buffered file behind the P_ file functions. The system handle is open only
// while a block is read or the final block written: every refill reopens the
// file by name, so a record can stay around without holding a descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel::core {

class PortableFile {
public:
    static constexpr std::size_t kBlockSize = 65536;
    // Longest path a record keeps (the record's name field holds 259 characters).
    static constexpr std::size_t kMaxPath = 259;

    enum class Access { Read, Write, Append };

    // Null when the mode names no access, the path is too long or an open fails.
    static std::optional<PortableFile> open(std::string_view path, std::string_view mode);

    // Reads whole items of itemSize bytes; the bytes of a partial last item stay
    // in `out`. Returns the number of whole items read.
    std::size_t read(std::span<std::byte> out, std::size_t itemSize, std::size_t itemCount);

    // Writes back the buffered block of a write or append file. False when that
    // write fails.
    bool close();

    bool atEnd() const { return end_; }
    bool failed() const { return error_; }
    bool binary() const { return binary_; }

    PortableFile(std::string path, Access access, bool binary)
        : path_(std::move(path)), access_(access), binary_(binary) {}

private:
    std::optional<std::uint8_t> nextRawByte();
    std::optional<std::uint8_t> nextByte();
    bool refill();
    bool loadPartialLastBlock();

    std::string path_;
    Access access_;
    bool binary_;
    std::vector<std::uint8_t> buffer_;
    // Offset in the file of buffer_[0], number of valid bytes, next byte to deliver.
    std::int64_t bufferPosition_ = 0;
    std::size_t validCount_ = 0;
    std::size_t index_ = 0;
    std::optional<std::uint8_t> pushedBack_;
    std::int64_t size_ = 0;  // size when the file was opened
    bool error_ = false;
    bool end_ = false;
};

}  // namespace qel::core
