// How a block is cut for the monitor's download command: no piece crosses a
// 64 KB boundary, so one piece is at most 65536 bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace qel::core::loaders {

struct DownloadPiece {
    std::uint32_t address = 0;
    std::uint32_t offset = 0;  // into the block's data
    std::uint32_t length = 0;
    friend bool operator==(const DownloadPiece&, const DownloadPiece&) = default;
};

inline constexpr std::uint64_t kDownloadWindow = 0x10000;

// The pieces of `length` bytes from `start`, in address order; none for 0.
std::vector<DownloadPiece> downloadPieces(std::uint32_t start, std::uint32_t length);

}  // namespace qel::core::loaders
