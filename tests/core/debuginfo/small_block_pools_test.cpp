#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/debuginfo/cv_location.h"
#include "core/debuginfo/name_map.h"

namespace {

using qel::core::debuginfo::BlockPool;
using qel::core::debuginfo::blockPoolFor;

// A map node: three links, a colour and the name-id pair.
BlockPool& nodePool() { return blockPoolFor(48); }

TEST(SmallBlockPools, MapNodesComeFromAPoolWhoseChunksGoWithTheLastNode) {
    BlockPool& pool = nodePool();
    const std::size_t before = pool.liveBlocks();
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i) names.push_back("n" + std::to_string(i % 1000));  // equal names too
    {
        CVNameIdMap map;
        for (std::size_t i = 0; i < names.size(); ++i) map.emplace(names[i].c_str(), std::uint32_t(i));
        EXPECT_EQ(pool.liveBlocks(), before + names.size());
        EXPECT_GE(pool.chunkCount(), 2u);  // more nodes than one chunk holds
        // Equal names keep the order they were added in.
        const auto [first, last] = map.equal_range("n7");
        ASSERT_EQ(std::distance(first, last), 3);
        EXPECT_EQ(first->second, 7u);
        EXPECT_EQ(std::next(first)->second, 1007u);
        CVNameIdMap copy = map;
        EXPECT_EQ(pool.liveBlocks(), before + 2 * names.size());
    }
    EXPECT_EQ(pool.liveBlocks(), before);
    if (before == 0) {
        EXPECT_EQ(pool.chunkCount(), 0u);
    }
}

// A list grows through the size classes into the heap and keeps its entries
// at every step; each class it leaves gets its block back.
TEST(SmallBlockPools, AListKeepsItsEntriesAsItGrowsFromClassToClassIntoTheHeap) {
    std::vector<std::size_t> before;
    for (std::size_t bytes : {8, 16, 32, 40, 48, 64}) before.push_back(blockPoolFor(bytes).liveBlocks());
    {
        CVLocationList steps;
        std::vector<CVLocation*> expected;
        for (std::uintptr_t i = 1; i <= 40; ++i) {
            auto* fake = reinterpret_cast<CVLocation*>(i * 16);  // never dereferenced
            steps.push_back(fake);
            expected.push_back(fake);
            ASSERT_TRUE(std::equal(steps.begin(), steps.end(), expected.begin(), expected.end())) << i;
        }
        std::size_t i = 0;
        for (std::size_t bytes : {8, 16, 32, 40, 48, 64}) EXPECT_EQ(blockPoolFor(bytes).liveBlocks(), before[i++]);
        CVLocationList small{expected[0], expected[1]};
        EXPECT_EQ(blockPoolFor(16).liveBlocks(), before[1] + 1);
        CVLocationList one{expected[0]};
        EXPECT_EQ(blockPoolFor(8).liveBlocks(), before[0] + 1) << "one step, one pointer's block";
    }
    std::size_t i = 0;
    for (std::size_t bytes : {8, 16, 32, 40, 48, 64}) EXPECT_EQ(blockPoolFor(bytes).liveBlocks(), before[i++]);
}

// Blocks come from a chunk in order, freed ones first, and never overlap;
// when the last goes back the chunks go, and the next block is a fresh
// chunk's, not one of the chunks just released.
TEST(SmallBlockPools, BlocksOfAChunkAreDistinctAndTheNextLoadStartsAFreshChunk) {
    for (const std::size_t size : {8u, 40u, 64u}) {
        SCOPED_TRACE(size);
        BlockPool pool(size);
        const std::size_t perChunk = (BlockPool::kChunkSize - std::max<std::size_t>(16, size)) / size;
        std::vector<std::uintptr_t> taken;
        for (std::size_t i = 0; i < perChunk; ++i) taken.push_back(reinterpret_cast<std::uintptr_t>(pool.take()));
        EXPECT_EQ(pool.chunkCount(), 1u) << "one chunk holds " << perChunk << " blocks";
        taken.push_back(reinterpret_cast<std::uintptr_t>(pool.take()));
        EXPECT_EQ(pool.chunkCount(), 2u) << "one block past a chunk's count starts the next";
        std::vector<std::uintptr_t> sorted = taken;
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t i = 0; i + 1 < sorted.size(); ++i)
            ASSERT_GE(sorted[i + 1] - sorted[i], size) << "blocks " << i << " and " << i + 1 << " overlap";
        // A block keeps the alignment its size allows (a 40-byte block, 8).
        const std::size_t alignment = std::min<std::size_t>(size & (~size + 1), 16);
        for (const std::uintptr_t at : taken) ASSERT_EQ(at % alignment, 0u);
        // A block given back serves the next take before any untouched one.
        pool.give(reinterpret_cast<void*>(taken[7]));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pool.take()), taken[7]);
        for (const std::uintptr_t at : taken) pool.give(reinterpret_cast<void*>(at));
        EXPECT_EQ(pool.liveBlocks(), 0u);
        EXPECT_EQ(pool.chunkCount(), 0u);
        void* again = pool.take();
        EXPECT_EQ(pool.chunkCount(), 1u) << "a block after the release comes from a chunk of its own";
        pool.give(again);
        EXPECT_EQ(pool.chunkCount(), 0u);
    }
}

}  // namespace
