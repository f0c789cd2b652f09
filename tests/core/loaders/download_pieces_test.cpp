/*
 * Checks that downloadPieces splits a download into pieces that each stay within one 64 KB window,
 * giving each piece's address, offset and length.
 */
#include "core/loaders/download_pieces.h"

#include <gtest/gtest.h>

namespace qel::core::loaders {
namespace {

using Pieces = std::vector<DownloadPiece>;

TEST(DownloadPieces, NoPieceCrossesA64KBoundary) {
    struct Case {
        std::uint32_t start;
        std::uint32_t length;
        Pieces expected;
    };
    // From 0x20001, 0xFFFF bytes fit before 0x30000, so the last of the 0x10000 bytes becomes a
    // second piece at offset 0xFFFF.
    const Case cases[] = {
        {0x0FFF0, 0x20, {{0x0FFF0, 0, 16}, {0x10000, 16, 16}}},
        {0x20000, 0x10000, {{0x20000, 0, 0x10000}}},
        {0x20001, 0x10000, {{0x20001, 0, 0xFFFF}, {0x30000, 0xFFFF, 1}}},
        {0x1000, 0, {}},
        {0x0FFFF, 0x20001, {{0x0FFFF, 0, 1}, {0x10000, 1, 0x10000}, {0x20000, 0x10001, 0x10000}}},
        // The last window of the 32-bit range does not wrap.
        {0xFFFFFFF0, 0x10, {{0xFFFFFFF0, 0, 16}}},
    };
    for (const Case& c : cases) EXPECT_EQ(downloadPieces(c.start, c.length), c.expected) << c.start;
}

}  // namespace
}  // namespace qel::core::loaders
