// Gathers contiguous bytes of a record file into blocks of at most 16 KB
// before they go to the program image.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/loaders/download_image.h"

namespace qel::core::loaders {

class PendingBlock {
public:
    static constexpr std::size_t kBlockSize = 16384;

    explicit PendingBlock(DownloadImage& image) : image_(image) {}

    // Adds `bytes` at `address`. Data that does not follow on from the
    // pending bytes starts a new block. False, and nothing added, when the
    // bytes would reach past the 24-bit address space.
    [[nodiscard]] bool append(std::uint64_t address, std::span<const std::uint8_t> bytes);
    // Hands the pending bytes, if any, to the image.
    void flush();

private:
    DownloadImage& image_;
    std::uint32_t start_ = 0;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace qel::core::loaders
