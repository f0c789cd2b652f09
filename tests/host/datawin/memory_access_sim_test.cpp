// The memory value helper and the dump byte window against qelvarsim: what
// they write is what the target holds, and what they read is what it has.
#include "tests/host/frame/frame_target_fixture.h"

#include "host/datawin/dump/dump_memory_cache.h"
#include "host/datawin/memaccess/mem_access.h"
#include "host/frame/app/core_functions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace qel::host::test {
namespace {

using ::testing::ElementsAre;

class MemoryAccessSimTest : public FrameTargetTest {};

constexpr std::uint32_t kArea = 0x3000;

TEST_P(MemoryAccessSimTest, WritesLandAndReadsAgree) {
    ASSERT_TRUE(connect({}));
    const CoreFunctions& core = coreFunctions();
    CMemAccess access(core);
    poke(kArea, std::vector<std::uint8_t>(16, 0xEE));

    ASSERT_EQ(access.WriteValue(kArea, 2, 0x1234), 1);
    std::uint32_t value = 0;
    ASSERT_EQ(access.ReadValue(kArea, 2, &value), 1);
    EXPECT_EQ(value, 0x1234u);
    char bytes[4] = {};
    ASSERT_EQ(access.ReadBytes(kArea, 2, bytes), 1);
    const std::vector<std::uint8_t> held = peek(kArea, 2);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 2), held);

    // A 3-byte text in a Word view changes exactly 3 bytes.
    ASSERT_EQ(access.WriteString(kArea + 4, 2, kCharAscii, "abc"), 1);
    EXPECT_THAT(peek(kArea + 3, 5), ElementsAre(0xEE, 'a', 'b', 'c', 0xEE));

    ASSERT_EQ(access.FillString(kArea + 8, kArea + 15, 4, kCharAscii, "XY"), 1);
    EXPECT_THAT(peek(kArea + 8, 8), ElementsAre('X', 'Y', 0, 0, 'X', 'Y', 0, 0));

    EXPECT_EQ(access.WriteValue(kArea, 1, 256), 0);
    EXPECT_EQ(core.ERR_GetErrID(), kErrDataOutOfRange);
    EXPECT_EQ(peek(kArea, 2), held);
}

TEST_P(MemoryAccessSimTest, ByteWindowFollowsTheTarget) {
    ASSERT_TRUE(connect({}));
    std::vector<std::uint8_t> pattern(0x200);
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(i * 7 + 1);
    poke(kArea, pattern);

    for (const int size : {1, 2}) {
        DumpMemoryCache window(coreFunctions());
        window.SetAccessSize(size);
        ASSERT_EQ(window.SetWindow(kArea + 0x10, 0x140), 1) << size;
        ASSERT_EQ(window.Move(kArea + 0x20, 0), 1) << size;
        ASSERT_EQ(window.Move(kArea, 0), 1) << size;
        // A stored top address need not be a multiple of 16.
        ASSERT_EQ(window.Move(kArea + 0x31, 1), 1) << size;
        for (std::uint32_t i = 0; i < window.length(); ++i)
            ASSERT_EQ(window.GetByte(kArea + 0x31 + i), pattern[0x31 + i]) << "size " << size << " at " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Links, MemoryAccessSimTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
