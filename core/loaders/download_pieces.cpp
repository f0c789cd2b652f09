#include "core/loaders/download_pieces.h"

namespace qel::core::loaders {

std::vector<DownloadPiece> downloadPieces(std::uint32_t start, std::uint32_t length) {
    std::vector<DownloadPiece> pieces;
    // 64-bit so that a block ending at the top of the 32-bit range cannot wrap.
    std::uint64_t address = start;
    const std::uint64_t end = std::uint64_t{start} + length;  // exclusive
    while (address < end) {
        const std::uint64_t windowEnd = (address / kDownloadWindow + 1) * kDownloadWindow;
        const std::uint64_t pieceEnd = windowEnd < end ? windowEnd : end;
        pieces.push_back({static_cast<std::uint32_t>(address),
                          static_cast<std::uint32_t>(address - start),
                          static_cast<std::uint32_t>(pieceEnd - address)});
        address = pieceEnd;
    }
    return pieces;
}

}  // namespace qel::core::loaders
