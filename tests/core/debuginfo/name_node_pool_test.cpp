/*
 * Fills name maps with 3000 entries and counts the nodes of their shared pool while one map, then
 * also a copy of it, is alive, and again after both are gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/debuginfo/name_map.h"

namespace {

using qel::core::debuginfo::nameNodePool;

TEST(NameNodePool, MapNodesComeFromThePoolAndItsChunksGoWithTheLastNode) {
    auto& pool = nameNodePool();
    const std::size_t before = pool.liveNodes();
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i) names.push_back("n" + std::to_string(i % 1000));  // equal names too
    {
        CVNameIdMap map;
        // The map's keys point into these strings, so names must be complete before this loop and
        // outlive the map.
        for (std::size_t i = 0; i < names.size(); ++i) map.emplace(names[i].c_str(), std::uint32_t(i));
        EXPECT_EQ(pool.liveNodes(), before + names.size());
        EXPECT_GE(pool.chunkCount(), 2u);  // more nodes than one chunk holds
        // Equal names keep the order they were added in.
        const auto [first, last] = map.equal_range("n7");
        // The three come from i = 7, 1007 and 2007.
        ASSERT_EQ(std::distance(first, last), 3);
        EXPECT_EQ(first->second, 7u);
        EXPECT_EQ(std::next(first)->second, 1007u);
        CVNameIdMap copy = map;
        EXPECT_EQ(pool.liveNodes(), before + 2 * names.size());
    }
    EXPECT_EQ(pool.liveNodes(), before);
    if (before == 0) {
        EXPECT_EQ(pool.chunkCount(), 0u);
    }
}

}  // namespace
