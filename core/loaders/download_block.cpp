/*
 * Builds, refills and empties a block by moving its byte vector, so contents change hands without
 * copying.
 */
#include "core/loaders/download_block.h"

#include <utility>

namespace qel::core::loaders {

// 0x100 to 0x1FF gives 256 bytes; 0x100 to 0xFF wraps round to 0.
DownloadBlock::DownloadBlock(std::uint32_t start, std::uint32_t end)
    : start_(start),
      data_(static_cast<std::size_t>(static_cast<std::uint32_t>(end - start + 1))) {}

DownloadBlock::DownloadBlock(std::uint32_t start, std::vector<std::uint8_t> data)
    : start_(start), data_(std::move(data)) {}

void DownloadBlock::Set(std::uint32_t start, std::vector<std::uint8_t> data) {
    start_ = start;
    data_ = std::move(data);
}

std::vector<std::uint8_t> DownloadBlock::Release() {
    start_ = 0;
    return std::exchange(data_, {});
}

}  // namespace qel::core::loaders
