// The sixteen-byte growing array of the scope name lists: entries survive
// every growth from pool class to pool class and into the heap, and every
// block it leaves goes back to its pool.
#include "core/debuginfo/compact_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qel::core::debuginfo {
namespace {

struct Pair {
    const char* name;
    std::uint32_t id;
};

TEST(CompactArray, KeepsItsEntriesThroughEveryGrowthAndGivesEachBlockBack) {
    static_assert(sizeof(CompactArray<Pair>) == 16);
    std::vector<std::size_t> before;
    for (std::size_t bytes : {16, 32, 64}) before.push_back(blockPoolFor(bytes).liveBlocks());
    {
        CompactArray<Pair> array;
        for (std::uint32_t i = 0; i < 100; ++i) {
            array.push_back({"n", i});
            ASSERT_EQ(array.size(), i + 1);
            for (std::uint32_t k = 0; k <= i; ++k) ASSERT_EQ(array[k].id, k) << i;
        }
        std::size_t i = 0;
        for (std::size_t bytes : {16, 32, 64})
            EXPECT_EQ(blockPoolFor(bytes).liveBlocks(), before[i++]) << "past 64 bytes the heap holds it";
        CompactArray<Pair> reserved;
        reserved.reserve(2);
        EXPECT_EQ(blockPoolFor(32).liveBlocks(), before[1] + 1);
        reserved.push_back({"a", 1});
        reserved.push_back({"b", 2});
        EXPECT_EQ(blockPoolFor(32).liveBlocks(), before[1] + 1) << "no growth within the reserve";
        EXPECT_EQ(reserved.end() - reserved.begin(), 2);
    }
    std::size_t i = 0;
    for (std::size_t bytes : {16, 32, 64}) EXPECT_EQ(blockPoolFor(bytes).liveBlocks(), before[i++]);
}

}  // namespace
}  // namespace qel::core::debuginfo
