// One contiguous piece of memory contents found in a program file.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qel::core::loaders {

class DownloadBlock {
public:
    DownloadBlock() = default;
    // A block of end - start + 1 zero bytes; end = start - 1 makes it empty.
    DownloadBlock(std::uint32_t start, std::uint32_t end);
    // A block that takes over bytes the caller gathered; they span
    // start .. start + size - 1.
    DownloadBlock(std::uint32_t start, std::vector<std::uint8_t> data);
    virtual ~DownloadBlock() = default;

    DownloadBlock(DownloadBlock&&) noexcept = default;
    DownloadBlock& operator=(DownloadBlock&&) noexcept = default;
    DownloadBlock(const DownloadBlock&) = delete;
    DownloadBlock& operator=(const DownloadBlock&) = delete;

    // Drops the bytes held and takes over the new ones.
    void Set(std::uint32_t start, std::vector<std::uint8_t> data);
    // Gives the bytes up; the block is empty at address 0 afterwards.
    std::vector<std::uint8_t> Release();

    std::uint32_t GetStart() const { return start_; }
    // Inclusive; start - 1 for an empty block.
    std::uint32_t GetEnd() const { return start_ + GetLength() - 1; }
    std::uint32_t GetLength() const { return static_cast<std::uint32_t>(data_.size()); }
    std::span<const std::uint8_t> GetData() const { return data_; }
    std::span<std::uint8_t> GetData() { return data_; }

    friend bool operator<(const DownloadBlock& a, const DownloadBlock& b) {
        return a.start_ < b.start_;
    }

private:
    std::uint32_t start_ = 0;
    std::vector<std::uint8_t> data_;
};

}  // namespace qel::core::loaders
