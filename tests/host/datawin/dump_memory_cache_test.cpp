// The dump view's byte window over an in-memory target: what each move
// reads, and that the bytes it holds are always those at its addresses.
#include "host/datawin/dump/dump_memory_cache.h"

#include "fake_watch_core.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace qel::host::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Twenty rows of 16 bytes, 320 or 0x140 in all: a window at 0x1000 holds 0x1000 to 0x113F, so the
// first byte beyond it is 0x1140.
constexpr std::uint32_t kLines20 = 20 * 16;

class DumpMemoryCacheTest : public ::testing::Test {
protected:
    // The table loops call this again before each case. It resets the target but not the window,
    // which keeps its base, bytes and access size until the case sets them.
    void SetUp() override {
        fakeWatchCore().reset();
        // The 16-bit bus; the access size cases overwrite this entry with their own.
        fakeWatchCore().mcu[298] = 16;
        for (std::uint32_t a = 0x0E00; a < 0x1400; ++a) target().memory[a] = pattern(a);
        for (std::uint32_t a = 0xFFFF00; a <= 0xFFFFFF; ++a) target().memory[a] = pattern(a);
    }
    // Mixing in the second address byte makes bytes 256 apart differ, so a window shifted by a
    // whole page is noticed: 0x1000 gives 0x4A, 0x1100 gives 0x4B.
    static std::uint8_t pattern(std::uint32_t address) {
        return static_cast<std::uint8_t>(address ^ (address >> 8) ^ 0x5A);
    }
    FakeWatchCore& target() { return fakeWatchCore(); }
    // Every byte of the window is the target's byte at its address.
    void expectTargetBytes(const std::string& what) {
        // An empty window passes without a comparison, so callers that need bytes check the length
        // themselves.
        for (std::uint32_t i = 0; i < window.length(); ++i)
            ASSERT_EQ(window.GetByte(window.base() + i), target().peek(window.base() + i, 1))
                << what << " at " << std::hex << window.base() + i;
    }

    // Declared before the window, which is constructed from it.
    CoreFunctions core = fakeMemoryCoreFunctions();
    DumpMemoryCache window{core};
};

TEST_F(DumpMemoryCacheTest, MovesReadOnlyWhatComesIntoView) {
    struct Case {
        const char* what;
        std::uint32_t newBase;
        int force;
        // Addresses whose read fails during the move.
        std::set<std::uint32_t> broken;
        int result;
        std::uint32_t base;
        // The block reads expected, in order; the address is in hex, the byte count in decimal.
        std::vector<std::string> calls;
    };
    // Overlapping bytes are kept: from 0x1000 to 0x1130 the window ends at 0x126F and shares one
    // line with the old one, so 19 * 16 = 304 bytes are read from 0x1140. A shift of 0x140 or more
    // shares nothing and reads all 320.
    const Case cases[] = {
        {"one line forward", 0x1010, 0, {}, 1, 0x1010, {"block 8-bit direct 1140 16"}},
        {"one line back", 0x0FF0, 0, {}, 1, 0x0FF0, {"block 8-bit direct FF0 16"}},
        {"19 lines forward", 0x1130, 0, {}, 1, 0x1130, {"block 8-bit direct 1140 304"}},
        {"same base", 0x1000, 0, {}, 1, 0x1000, {}},
        {"same base forced", 0x1000, 1, {}, 1, 0x1000, {"block 8-bit direct 1000 320"}},
        {"a window's length forward", 0x1140, 0, {}, 1, 0x1140, {"block 8-bit direct 1140 320"}},
        {"a window's length back", 0x0EC0, 0, {}, 1, 0x0EC0, {"block 8-bit direct EC0 320"}},
        {"far jump", 0x1200, 0, {}, 1, 0x1200, {"block 8-bit direct 1200 320"}},
        {"failed forward", 0x1010, 0, {0x1145}, 0, 0x1000, {"block 8-bit direct 1140 16"}},
        {"failed back keeps the old base", 0x0FF0, 0, {0x0FF5}, 0, 0x1000, {"block 8-bit direct FF0 16"}},
        {"failed jump keeps the base and the bytes", 0x1200, 0, {0x1205}, 0, 0x1000, {"block 8-bit direct 1200 320"}},
        {"failed jump back keeps the base and the bytes", 0x0EC0, 0, {0x0EC0}, 0, 0x1000, {"block 8-bit direct EC0 320"}},
    };
    for (const auto& c : cases) {
        SetUp();
        ASSERT_EQ(window.SetWindow(0x1000, kLines20), 1);
        // Broken only after the first fill, so that the move is what meets the failure.
        target().broken.insert(c.broken.begin(), c.broken.end());
        target().calls.clear();
        EXPECT_EQ(window.Move(c.newBase, c.force), c.result) << c.what;
        EXPECT_EQ(window.base(), c.base) << c.what;
        EXPECT_EQ(target().calls, c.calls) << c.what;
        if (c.result) {
            expectTargetBytes(c.what);
        } else {
            // A failed read keeps the bytes the window held.
            for (std::uint32_t i = 0; i < kLines20; ++i)
                ASSERT_EQ(window.GetByte(window.base() + i), pattern(0x1000 + i)) << c.what << " at " << i;
        }
    }
}

TEST_F(DumpMemoryCacheTest, WindowEndsAtTheHighestAddress) {
    // Of the 64 bytes asked for, only 0xFFFFF0 to 0xFFFFFF exist.
    ASSERT_EQ(window.SetWindow(0xFFFFFF - 15, 64), 1);
    EXPECT_EQ(window.length(), 16u);
    EXPECT_THAT(target().calls, ElementsAre("block 8-bit direct FFFFF0 16"));
    expectTargetBytes("clipped window");
    EXPECT_EQ(window.GetByte(0xFFFFFF), pattern(0xFFFFFF));
    EXPECT_EQ(window.GetByte(0x1000000), 0);
    // The target holds 0x4A here, so the 0 shows that an address outside the window is not
    // fetched.
    EXPECT_EQ(window.GetByte(0xFFFFEF), 0);

    // A start past the last address succeeds with an empty window.
    ASSERT_EQ(window.SetWindow(0x1000000, 64), 1);
    EXPECT_EQ(window.IsEmpty(), 1);
}

TEST_F(DumpMemoryCacheTest, SixteenBitReadsAndAnOddStart) {
    struct Case {
        int accessSize;
        int bus;
        std::uint32_t base;
        std::vector<std::string> calls;
    };
    // Words are read only with access size 2 or 4 on a 16-bit bus. From the odd 0x1001, the word
    // at 0x1000 supplies the first byte, and the other 31 are rounded up to 32 from 0x1002.
    const Case cases[] = {
        {1, 16, 0x1000, {"block 8-bit direct 1000 32"}},
        {2, 16, 0x1000, {"block 16-bit direct 1000 32"}},
        {4, 16, 0x1000, {"block 16-bit direct 1000 32"}},
        {2, 8, 0x1000, {"block 8-bit direct 1000 32"}},
        {3, 16, 0x1000, {"block 8-bit direct 1000 32"}},
        {2, 16, 0x1001, {"block 16-bit direct 1000 2", "block 16-bit direct 1002 32"}},
        {1, 16, 0x1001, {"block 8-bit direct 1001 32"}},
    };
    for (const auto& c : cases) {
        SetUp();
        target().mcu[298] = c.bus;
        window.SetAccessSize(c.accessSize);
        // An unsupported size of 3 falls back to single bytes.
        EXPECT_EQ(window.GetAccessSize(), c.accessSize == 3 ? 1 : c.accessSize);
        target().calls.clear();
        EXPECT_EQ(window.SetWindow(c.base, 32), 1) << c.accessSize << " at " << c.base;
        EXPECT_EQ(target().calls, c.calls) << c.accessSize << " at " << c.base;
        expectTargetBytes("access size " + std::to_string(c.accessSize));
    }
}

TEST_F(DumpMemoryCacheTest, CacheModeChoosesTheReadAndOffRereadsAtOnce) {
    ASSERT_EQ(window.SetWindow(0x1000, kLines20), 1);
    target().calls.clear();
    window.SetCacheMode(1);
    EXPECT_THAT(target().calls, IsEmpty());
    // Changed behind the window's back, so that 0x99 can only come from the refill.
    target().memory[0x1000] = 0x99;
    ASSERT_EQ(window.Refill(), 1);
    EXPECT_THAT(target().calls, ElementsAre("block 8-bit cached 1000 320"));
    EXPECT_EQ(window.GetByte(0x1000), 0x99);
    window.SetCacheMode(0);
    // The log was not cleared, so the cached read is still first; the direct one came from the
    // mode change alone.
    EXPECT_THAT(target().calls, ElementsAre("block 8-bit cached 1000 320", "block 8-bit direct 1000 320"));
    EXPECT_EQ(window.GetCacheMode(), 0);

    window.clear();
    EXPECT_EQ(window.IsEmpty(), 1);
    EXPECT_EQ(window.GetByte(0x1000), 0);
}

}  // namespace
}  // namespace qel::host::test
