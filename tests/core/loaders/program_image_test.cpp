/*
 * Checks how a download image collects its blocks and which ones it refuses. Blocks go in one at a
 * time and stay in the order added, empty and same-address ones included, while a count and a byte
 * total are kept. A block reaching past 0xFFFFFF is refused with an exception that leaves count
 * and total as they were. The address rule behind this is also checked at compile time.
 */
#include "core/loaders/address_space.h"
#include "core/loaders/download_image.h"
#include "core/loaders/load_error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace qel::core::loaders {
namespace {

TEST(ProgramImage, EmptyBlockCountsButAddsNoBytes) {
    DownloadImage image;
    // Ends are inclusive, so an end one below the start gives a block of length 0.
    image.Add(DownloadBlock(0x1000, 0x0FFF));
    EXPECT_EQ(image.count(), 1u);
    EXPECT_EQ(image.total(), 0u);
    EXPECT_EQ(image.blocks().front().GetLength(), 0u);
}

TEST(ProgramImage, BlocksAtOneAddressAreAllKeptInOrderAdded) {
    DownloadImage image;
    image.Add(DownloadBlock(0x2000, std::vector<std::uint8_t>{1, 2}));
    image.Add(DownloadBlock(0x2000, std::vector<std::uint8_t>{3}));
    ASSERT_EQ(image.count(), 2u);
    EXPECT_EQ(image.total(), 3u);
    EXPECT_EQ(image.blocks().front().GetData()[0], 1);
    EXPECT_EQ(image.blocks().back().GetData()[0], 3);
}

TEST(ProgramImage, ReleasedBlockHandsItsBytesOver) {
    DownloadBlock block(0x10, std::vector<std::uint8_t>{9, 8, 7});
    EXPECT_EQ(block.GetEnd(), 0x12u);
    const auto bytes = block.Release();
    EXPECT_EQ(bytes.size(), 3u);
    EXPECT_EQ(block.GetLength(), 0u);
    EXPECT_EQ(block.GetStart(), 0u);
}

struct RangeCase {
    std::uint32_t start;
    std::size_t length;
    bool fits;
};

class ProgramImageRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ProgramImageRange, BlocksPastTheAddressSpaceAreRefused) {
    const RangeCase c = GetParam();
    DownloadImage image;
    DownloadBlock block(c.start, std::vector<std::uint8_t>(c.length, 0xAA));
    if (c.fits) {
        EXPECT_NO_THROW(image.Add(std::move(block)));
        EXPECT_EQ(image.count(), 1u);
    } else {
        try {
            image.Add(std::move(block));
            FAIL() << "block accepted";
        } catch (const CLoadError& e) {
            EXPECT_EQ(e.number(), 1552);
            EXPECT_THAT(e.text(), ::testing::HasSubstr("past the target's last address 0xFFFFFF"));
        }
        EXPECT_EQ(image.count(), 0u);
        EXPECT_EQ(image.total(), 0u);
    }
}

// 16 bytes from 0xFFFFF0 end exactly at 0xFFFFFF, and a 17th is one too many. 0xFFFFFFFF + 1 is 0
// in 32 bits, so a sum that wrapped would let the last case through.
INSTANTIATE_TEST_SUITE_P(Cases, ProgramImageRange,
                         ::testing::Values(RangeCase{0xFFFFF0, 16, true},
                                           RangeCase{0xFFFFF0, 17, false},
                                           RangeCase{0x1000000, 1, false},
                                           RangeCase{0xFFFFFFFF, 1, false}));

// The whole space is one block at most.
static_assert(fitsAddressSpace(0, 0x1000000));
static_assert(!fitsAddressSpace(0, 0x1000001));
// A block without bytes may sit just past the last address.
static_assert(fitsAddressSpace(0x1000000, 0));

}  // namespace
}  // namespace qel::core::loaders
