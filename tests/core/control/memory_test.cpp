// Target memory through the exports against qelvarsim: the read cache counted
// in monitor frames, every width and byte order, fills and copies.
#include "core/api/in1.h"
#include "core/target/error_state.h"
#include "tests/support/target_fixture.h"

namespace qel::test {
namespace {

using core::errorState;
using Bytes = std::vector<std::uint8_t>;

class MemoryTest : public TargetTest {};

TEST_P(MemoryTest, CachedReadsCostOneDumpPerBlockAndRepeatNothing) {
    ASSERT_TRUE(connect({}));
    // The ten bytes run from 1FC to 205, four in one 512-byte block and six in the next, so a
    // single short read has to touch two blocks.
    poke(0x1FC, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    resetFramesSent();
    Bytes out(10);
    ASSERT_EQ(IN1_Get_Mem(0x1FC, 10, out.data()), 1);
    EXPECT_EQ(out, (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(framesSent(), 2u);  // blocks 000 and 200
    ASSERT_EQ(IN1_Get_Mem(0x1FC, 10, out.data()), 1);
    // These four bytes lie in the block at 200 that the first read loaded, so the 16-bit read has
    // to share the cache with IN1_Get_Mem to cost no frame.
    ASSERT_EQ(IN1_Get_Mem2(0x200, 4, out.data()), 1);
    EXPECT_EQ(framesSent(), 2u);
    // A direct read always asks.
    ASSERT_EQ(IN1_Get_MemNC(0x1FC, 2, out.data()), 1);
    EXPECT_EQ(framesSent(), 3u);
}

TEST_P(MemoryTest, TheThirtyFirstBlockEvictsTheFirstFilled) {
    ASSERT_TRUE(connect({}));
    Bytes one(1);
    // One byte from each block is enough to fill the cache, since a miss loads the whole block.
    // Block 0 goes in first.
    for (std::uint32_t block = 0; block < 30; ++block) ASSERT_EQ(IN1_Get_Mem(block * 512, 1, one.data()), 1);
    resetFramesSent();
    ASSERT_EQ(IN1_Get_Mem(0, 1, one.data()), 1);
    EXPECT_EQ(framesSent(), 0u);
    // The thirty-first block, at 3C00, takes the place of block 0, so this read and the next cost
    // a frame each. If the least recently read block were dropped instead, block 1 would go and
    // the count would be 1.
    ASSERT_EQ(IN1_Get_Mem(30 * 512, 1, one.data()), 1);
    ASSERT_EQ(IN1_Get_Mem(0, 1, one.data()), 1);  // evicted although read last
    EXPECT_EQ(framesSent(), 2u);
}

TEST_P(MemoryTest, WritesRunsAndResetsEmptyTheCache) {
    ASSERT_TRUE(connect({}));
    Bytes out(2);
    poke(0x3000, {0x11, 0x22});
    ASSERT_EQ(IN1_Get_Mem(0x3000, 2, out.data()), 1);
    const std::uint32_t fill = 0xAB;
    // The end address is inclusive, so this writes one byte. A stale cache would still give 11
    // there.
    ASSERT_EQ(IN1_Fill(0x3000, 0x3000, fill, 1), 1);
    ASSERT_EQ(IN1_Get_Mem(0x3000, 2, out.data()), 1);
    EXPECT_EQ(out, (Bytes{0xAB, 0x22}));
    ASSERT_EQ(IN1_Reset(), 1);
    // The read above loaded the block again, so the frame counted below shows that the reset
    // dropped it.
    resetFramesSent();
    ASSERT_EQ(IN1_Get_Mem(0x3000, 2, out.data()), 1);
    EXPECT_EQ(framesSent(), 1u);
}

TEST_P(MemoryTest, AWriteThatFailsPartWayStillEmptiesTheCache) {
    ASSERT_TRUE(connect({"--ram", "0-11FF"}));
    Bytes out(2);
    // Puts the old contents of both bytes in the cache before the write.
    ASSERT_EQ(IN1_Get_Mem(0x11FE, 2, out.data()), 1);
    const Bytes data{0x5A, 0xA5, 0x77, 0x88};
    EXPECT_EQ(IN1_Put_Mem(0x11FE, 4, data.data()), 0);  // 001200 is not mapped
    EXPECT_NE(errorState().error(), 0u);
    // The first two bytes reached the target before the failure. If only a successful write
    // emptied the cache, the old contents would come back here.
    ASSERT_EQ(IN1_Get_Mem(0x11FE, 2, out.data()), 1);
    EXPECT_EQ(out, (Bytes{0x5A, 0xA5}));
}

TEST_P(MemoryTest, ValuesRoundTripInEveryWidthLeastSignificantByteFirst) {
    ASSERT_TRUE(connect({}));
    struct Case {
        decltype(&IN1_Put_Mem_Endian) put;
        decltype(&IN1_Get_Mem_Endian) get;
        decltype(&IN1_Get_Mem_Endian) getDirect;
    };
    const Case cases[] = {
        {IN1_Put_Mem_Endian, IN1_Get_Mem_Endian, IN1_Get_Mem_EndianNC},
        {IN1_Put_Mem_Endian2, IN1_Get_Mem_Endian2, IN1_Get_Mem_Endian2NC},
        {IN1_Put_Mem_Endian4, IN1_Get_Mem_Endian4, IN1_Get_Mem_Endian4NC},
    };
    for (const auto& c : cases) {
        for (std::uint32_t size = 1; size <= 4; ++size) {
            // Shifting a 32-bit value by 32 is undefined, so width 4 has its own mask. Width 3
            // gives FFFFFF, which cuts 12345678 to 345678.
            const std::uint32_t mask = size == 4 ? 0xFFFFFFFF : (1u << (8 * size)) - 1;
            const std::vector<std::uint32_t> values{0x12345678 & mask, 0x9ABCDEF0 & mask};
            ASSERT_EQ(c.put(0x4000, 2, size, values.data()), 1) << size;
            std::vector<std::uint32_t> back(2);
            ASSERT_EQ(c.get(0x4000, 2, size, back.data()), 1);
            EXPECT_EQ(back, values) << size;
            ASSERT_EQ(c.getDirect(0x4000, 2, size, back.data()), 1);
            EXPECT_EQ(back, values) << size;
        }
    }
    const std::uint32_t value = 0x12345678;
    // A round trip would also pass if put and get swapped the bytes alike, so the order is checked
    // on the target's own bytes.
    ASSERT_EQ(IN1_Put_Mem_Endian4(0x5000, 1, 4, &value), 1);
    EXPECT_EQ(peek(0x5000, 4), (Bytes{0x78, 0x56, 0x34, 0x12}));
}

TEST_P(MemoryTest, SixteenBitAccessKeepsTheByteOrder) {
    ASSERT_TRUE(connect({}));
    const Bytes data{1, 2, 3, 4, 5};
    ASSERT_EQ(IN1_Put_Mem2(0x6000, 5, data.data()), 1);  // odd count: last byte alone
    EXPECT_EQ(peek(0x6000, 5), data);
    Bytes out(4);
    ASSERT_EQ(IN1_Get_Mem2NC(0x6000, 4, out.data()), 1);
    EXPECT_EQ(out, (Bytes{1, 2, 3, 4}));
    ASSERT_EQ(IN1_Get_Mem2(0x6001, 3, out.data()), 1);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 3), (Bytes{2, 3, 4}));
}

TEST_P(MemoryTest, FillWritesEachPatternWidthAtAnyAlignment) {
    ASSERT_TRUE(connect({}));
    // The zeros on both sides of the next fill show a byte written outside its range.
    ASSERT_EQ(IN1_Fill(0x1000, 0x100F, 0, 1), 1);
    // Ten bytes, 1001 to 100A: two whole patterns, low byte first, then 11 and 22 of a third that
    // the end cuts off.
    ASSERT_EQ(IN1_Fill(0x1001, 0x100A, 0x44332211, 4), 1);
    EXPECT_EQ(peek(0x1000, 12), (Bytes{0, 0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0}));
    ASSERT_EQ(IN1_Fill(0x2001, 0x2006, 0xBBAA, 2), 1);
    EXPECT_EQ(peek(0x2001, 6), (Bytes{0xAA, 0xBB, 0xAA, 0xBB, 0xAA, 0xBB}));
    ASSERT_EQ(IN1_Fill(0x10000, 0x18002, 0x5C, 1), 1);
    EXPECT_EQ(peek(0x18000, 4), (Bytes{0x5C, 0x5C, 0x5C, 0}));
    // Four consecutive starts cover each remainder modulo 4. The pattern has to begin at the start
    // address itself, not at an aligned one.
    for (std::uint32_t start = 0x3000; start < 0x3004; ++start) {
        ASSERT_EQ(IN1_Fill(0x3000, 0x3010, 0, 1), 1);
        ASSERT_EQ(IN1_Fill(start, start + 8, 0x04030201, 4), 1);
        const Bytes got = peek(start, 9);
        EXPECT_EQ(got, (Bytes{1, 2, 3, 4, 1, 2, 3, 4, 1})) << start;
    }
}

TEST_P(MemoryTest, MovesCopyOverlappingRangesInTheRightDirection) {
    ASSERT_TRUE(connect({}));
    // A two-byte fill with markers every 1 KB, so that a copy in the wrong
    // direction shows in the markers it overwrote first.
    ASSERT_EQ(IN1_Fill(0x2000, 0x6003, 0xBBAA, 2), 1);
    for (std::uint32_t at = 0x2000; at < 0x6004; at += 0x400) {
        // The product wraps at 32 bits, but the multiplier is odd, so different addresses still
        // give different markers.
        const std::uint32_t marker = at * 0x01000193u;
        ASSERT_EQ(IN1_Put_Mem_Endian(at, 1, 4, &marker), 1);
    }
    const Bytes pattern = peek(0x2000, 0x4004);
    const auto before = eventCount();
    // The destination lies 800 above the start, inside the source. Copying upwards would overwrite
    // 2800 before it was read, so the copy has to begin at the top.
    ASSERT_EQ(IN1_Move(0x2000, 0x6003, 0x2800), 1);
    EXPECT_TRUE(hasEvent(1009, before));
    Bytes out(pattern.size());
    ASSERT_EQ(IN1_Get_MemNC(0x2800, std::uint32_t(out.size()), out.data()), 1);
    EXPECT_EQ(out, pattern);
    // 16-bit copy, forwards to an odd destination.
    ASSERT_EQ(IN1_Move2(0x2800, 0x2900, 0x9001), 1);
    Bytes copy(0x101);
    ASSERT_EQ(IN1_Get_MemNC(0x9001, 0x101, copy.data()), 1);
    // 2800 now holds the moved data, so the start of the pattern is expected, not its bytes from
    // offset 800.
    EXPECT_EQ(copy, Bytes(pattern.begin(), pattern.begin() + 0x101));
    // ... and backwards over itself.
    ASSERT_EQ(IN1_Move2(0x9001, 0x9101, 0x9004), 1);
    ASSERT_EQ(IN1_Get_MemNC(0x9004, 0x101, copy.data()), 1);
    EXPECT_EQ(copy, Bytes(pattern.begin(), pattern.begin() + 0x101));
    // Same start and destination: nothing, no event.
    const auto quiet = eventCount();
    EXPECT_EQ(IN1_Move(0x2000, 0x2010, 0x2000), 1);
    EXPECT_FALSE(hasEvent(1009, quiet));
}

INSTANTIATE_TEST_SUITE_P(Links, MemoryTest, ::testing::Values(Link::Tcp, Link::SharedMemory), linkName);

}  // namespace
}  // namespace qel::test
