#include "core/symbols/fixed_pool.h"
#include "core/symbols/indexed_list.h"
#include "core/symbols/string_arena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace qel::core {
namespace {

struct Record {
    std::uint32_t key = 0;
    Record* next = nullptr;
};

TEST(FixedPool, CarvesChunksAndReusesFreedRecords) {
    CFixedPool pool(24);
    const std::size_t perChunk = pool.recordsPerChunk();
    ASSERT_EQ(perChunk, CFixedPool::kChunkSize / 24);
    std::set<void*> seen;
    for (std::size_t i = 0; i < perChunk; ++i) {
        void* r = pool.Alloc();
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(seen.insert(r).second) << "a record was handed out twice";
        std::memset(r, 0xAB, 24);  // a full write must not disturb other records
    }
    EXPECT_EQ(pool.chunkCount(), 1u);
    void* extra = pool.Alloc();
    EXPECT_EQ(pool.chunkCount(), 2u);
    pool.Free(extra);
    EXPECT_EQ(pool.Alloc(), extra);
    pool.releaseAll();
    EXPECT_EQ(pool.chunkCount(), 0u);
    EXPECT_NE(pool.Alloc(), nullptr);
    EXPECT_EQ(pool.chunkCount(), 1u);
}

TEST(StringArena, StoresUpTo8187CharactersAndKeepsEarlierTexts) {
    CStringArena arena;
    const char* first = arena.store("first");
    const std::string longest(8187, 'x');
    const char* big = arena.store(longest);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(std::string(big), longest);
    EXPECT_EQ(arena.chunkCount(), 2u) << "a text that does not fit starts a new chunk";
    EXPECT_STREQ(first, "first");
    EXPECT_EQ(arena.store(std::string(8188, 'y')), nullptr);
    EXPECT_STREQ(first, "first");
    arena.releaseAll();
    EXPECT_EQ(arena.chunkCount(), 0u);
}

TEST(RecordIndex, FindsOnlyWhatTheLastSortSaw) {
    TypedPool<Record> pool;
    RecordList<Record> list;
    RecordIndex<Record> index;
    auto less = [](const Record* a, const Record* b) { return a->key < b->key; };
    auto key = [](std::uint32_t k) {
        return [k](const Record& r) { return k < r.key ? -1 : (k > r.key ? 1 : 0); };
    };
    EXPECT_EQ(index.find(key(1)), nullptr) << "no index yet";
    ASSERT_TRUE(index.build(list, less));
    EXPECT_EQ(index.find(key(1)), nullptr);
    EXPECT_EQ(index.nth(0), nullptr);

    for (std::uint32_t k : {30u, 10u, 20u}) {
        Record* r = pool.create();
        r->key = k;
        list.append(r);
    }
    ASSERT_TRUE(index.build(list, less));
    Record* late = pool.create();
    late->key = 5;
    list.append(late);
    EXPECT_EQ(list.count, 4);
    EXPECT_EQ(index.find(key(5)), nullptr);
    EXPECT_EQ(index.nth(0)->key, 10u);
    EXPECT_EQ(index.nth(2)->key, 30u);
    EXPECT_EQ(index.nth(3), nullptr);
    EXPECT_EQ(index.nth(-1), nullptr);
    ASSERT_TRUE(index.build(list, less));
    EXPECT_EQ(index.find(key(5)), late);
}

}  // namespace
}  // namespace qel::core
