// The block arena of a loaded program: lists made while it is current take
// their blocks from it, small and large; a block goes back to it whenever
// it is given back; blocks are reused; only one arena can be in use.
#include "core/debuginfo/block_arena.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/debuginfo/cv_location.h"
#include "core/debuginfo/small_block_pools.h"

namespace qel::core::debuginfo {
namespace {

CVLocation* fake(std::uintptr_t n) { return reinterpret_cast<CVLocation*>(n * 16); }  // never dereferenced

TEST(BlockArena, ListsMadeWhileCurrentLiveInItAndComeBackToIt) {
    BlockArena arena;
    ASSERT_TRUE(arena.usable());
    const std::size_t pooledBefore = blockPoolFor(8).liveBlocks();
    CVLocationList small, large;
    {
        const BlockArena::Use use(&arena);
        EXPECT_EQ(BlockArena::current(), &arena);
        small.push_back(fake(1));
        for (std::uintptr_t i = 0; i < 100; ++i) large.push_back(fake(i));  // past the pooled sizes
    }
    EXPECT_EQ(BlockArena::current(), nullptr);
    EXPECT_TRUE(arena.holds(small.data()));
    EXPECT_TRUE(arena.holds(large.data()));
    EXPECT_EQ(arena.liveBlocks(), 2u);
    EXPECT_EQ(blockPoolFor(8).liveBlocks(), pooledBefore);

    // Outside its use, new blocks come from the pools; the arena's own still
    // go back to it.
    CVLocationList outside{fake(2)};
    EXPECT_FALSE(arena.holds(outside.data()));
    EXPECT_EQ(blockPoolFor(8).liveBlocks(), pooledBefore + 1);
    const void* freed = small.data();
    CVLocationList().swap(small);
    CVLocationList().swap(large);
    EXPECT_EQ(arena.liveBlocks(), 0u);
    {
        const BlockArena::Use use(&arena);
        CVLocationList again{fake(3)};
        EXPECT_EQ(static_cast<const void*>(again.data()), freed) << "a block given back is taken again";
    }
    EXPECT_EQ(arena.liveBlocks(), 0u);
}

TEST(BlockArena, OnlyOneArenaIsUsable) {
    BlockArena first;
    ASSERT_TRUE(first.usable());
    BlockArena second;
    EXPECT_FALSE(second.usable());
    EXPECT_EQ(BlockArena::existing(), &first);
    const BlockArena::Use use(&second);
    EXPECT_EQ(BlockArena::current(), nullptr) << "an unusable arena is never current";
    CVLocationList list{fake(1)};
    EXPECT_FALSE(first.holds(list.data()));
}

}  // namespace
}  // namespace qel::core::debuginfo
