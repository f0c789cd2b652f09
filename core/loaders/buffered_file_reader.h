// Bytes of an input file held in memory with a read position: a whole file,
// a whole section, or a window that is refilled from the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

namespace qel::core::loaders {

class BufferedFileReader {
public:
    BufferedFileReader() = default;
    // Reads up to `size` bytes from `offset` of `file`, which stays open and
    // is not owned; count() tells how many were there.
    BufferedFileReader(std::FILE* file, long offset, std::size_t size);
    virtual ~BufferedFileReader() = default;

    BufferedFileReader(BufferedFileReader&&) noexcept = default;
    BufferedFileReader& operator=(BufferedFileReader&&) noexcept = default;

    // Holds bytes the caller already has (a section); no file behind them.
    void assign(std::vector<std::uint8_t> bytes);
    // Reads the next bytes of the file, at most the size given at
    // construction; the position goes back to the buffer's start.
    void Refill(std::size_t size);

    std::span<const std::uint8_t> data() const { return {data_.data(), count_}; }
    std::size_t count() const { return count_; }
    std::size_t offset() const { return cursor_; }
    bool atEnd() const { return cursor_ >= count_; }
    std::span<const std::uint8_t> rest() const { return data().subspan(cursor_ < count_ ? cursor_ : count_); }
    // Moves the position on, never past the end.
    void advance(std::size_t n) { cursor_ = n < count_ - cursor_ ? cursor_ + n : count_; }

private:
    std::vector<std::uint8_t> data_;
    std::size_t cursor_ = 0;
    std::size_t count_ = 0;
    std::FILE* file_ = nullptr;
};

}  // namespace qel::core::loaders
