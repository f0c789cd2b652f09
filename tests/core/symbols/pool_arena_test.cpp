/*
 * Tests the storage that symbol records and their texts live in, and the sorted index over record
 * lists. The pool and the arenas carve items out of chunks; recycling keeps the chunks for the
 * next fill, while releasing gives them up, and either way the earlier items are gone. The index
 * is a snapshot: records appended to a list stay out of its answers until it is built again.
 */
#include "core/symbols/fixed_pool.h"
#include "core/symbols/indexed_list.h"
#include "core/symbols/named_record_arena.h"
#include "core/symbols/string_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace qel::core {
namespace {

struct Record {
    std::uint32_t key = 0;
    Record* next = nullptr;
};

TEST(FixedPool, CarvesChunksAndReusesFreedRecords) {
    CFixedPool pool(24);
    // The division rounds down, so a chunk's leftover bytes hold no record. Filling exactly this
    // many keeps the pool at one chunk, and the next request opens the second.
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
    // A freed record is handed out again before a new one is carved.
    EXPECT_EQ(pool.Alloc(), extra);
    pool.releaseAll();
    EXPECT_EQ(pool.chunkCount(), 0u);
    // A released pool is still usable and simply starts again with its first chunk.
    EXPECT_NE(pool.Alloc(), nullptr);
    EXPECT_EQ(pool.chunkCount(), 1u);
}

TEST(StringArena, StoresUpTo8187CharactersAndKeepsEarlierTexts) {
    CStringArena arena;
    const char* first = arena.store("first");
    // With its terminator this text takes 8188 bytes. "first" already occupies part of the first
    // chunk, so the long text has to go into a second one.
    const std::string longest(8187, 'x');
    const char* big = arena.store(longest);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(std::string(big), longest);
    EXPECT_EQ(arena.chunkCount(), 2u) << "a text that does not fit starts a new chunk";
    EXPECT_STREQ(first, "first");
    // One character over the limit gives null rather than a cut text, and the texts stored earlier
    // stay intact.
    EXPECT_EQ(arena.store(std::string(8188, 'y')), nullptr);
    EXPECT_STREQ(first, "first");
    arena.releaseAll();
    EXPECT_EQ(arena.chunkCount(), 0u);
}

// A recycled pool hands out the same storage again, every record once, and
// asks for no fresh chunk until the kept ones are used up; a release gives
// the kept ones back too.
TEST(FixedPool, RecycledChunksServeTheNextFillBeforeFreshOnes) {
    CFixedPool pool(24);
    // Two full chunks and one record more, so the third chunk is barely used and the refill has to
    // walk through all the kept chunks.
    const std::size_t records = pool.recordsPerChunk() * 2 + 1;
    for (std::size_t i = 0; i < records; ++i) ASSERT_NE(pool.Alloc(), nullptr);
    ASSERT_EQ(pool.chunkCount(), 3u);
    const auto generation = pool.generation();
    pool.recycleAll();
    EXPECT_EQ(pool.generation(), generation + 1) << "holders must see their records gone";
    EXPECT_EQ(pool.chunkCount(), 0u);
    EXPECT_EQ(pool.spareCount(), 3u);
    std::set<void*> second;
    for (std::size_t i = 0; i < records; ++i) {
        void* r = pool.Alloc();
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(second.insert(r).second) << "a record was handed out twice";
        std::memset(r, 0xCD, 24);
    }
    EXPECT_EQ(pool.chunkCount(), 3u) << "the kept chunks, not fresh ones, serve the same fill";
    EXPECT_EQ(pool.spareCount(), 0u);
    // Moves the three chunks to the spares first, so the release has to empty that list and not
    // just the chunks in use.
    pool.recycleAll();
    pool.releaseAll();
    EXPECT_EQ(pool.chunkCount() + pool.spareCount(), 0u);
}

TEST(StringArena, RecycledChunksHoldTheNextTexts) {
    CStringArena arena;
    const char* before = arena.store("a text of the first unit");
    arena.recycleAll();
    EXPECT_EQ(arena.chunkCount(), 0u);
    const char* after = arena.store("next");
    // This compares addresses, not texts; the recycled text behind the old pointer is not read.
    EXPECT_EQ(after, before) << "the kept chunk is written from its start again";
    // The new text is shorter than the old one, so it needs its own terminator: without one, the
    // old bytes would make it read "nextxt of the first unit".
    EXPECT_STREQ(after, "next");
    arena.releaseAll();
    EXPECT_EQ(arena.chunkCount(), 0u);
}

struct NamedRecord {
    const char* name = nullptr;
    std::uint64_t value = 0;
    NamedRecord* next = nullptr;
};

// Each record is aligned and starts cleared, its name is a copy right behind
// it, and filling one record never disturbs another's name, whatever the
// lengths of the names before it.
TEST(NamedRecordArena, KeepsEachNameBesideItsAlignedRecord) {
    NamedRecordArena<NamedRecord> arena;
    std::vector<std::pair<NamedRecord*, std::string>> made;
    for (int i = 0; i < 2000; ++i) {
        // Lengths run from 0 to 40 and start over, so records follow names that end at many
        // different offsets. For i = 45 the name is "tttt".
        const std::string name(static_cast<std::size_t>(i % 41), static_cast<char>('a' + i % 26));
        NamedRecord* r = arena.create(name);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(r) % alignof(NamedRecord), 0u);
        EXPECT_EQ(r->value, 0u);
        EXPECT_EQ(r->next, nullptr);
        EXPECT_EQ(r->name, reinterpret_cast<const char*>(r + 1));
        // Sets every bit of the value, so a record overlapping a neighbour's name would spoil it.
        // The names are compared only after all records are filled, which also catches damage done
        // by later ones.
        r->value = ~std::uint64_t(0);
        r->next = r;
        made.emplace_back(r, name);
    }
    // Makes sure the run crossed from one chunk into another.
    EXPECT_GT(arena.chunkCount(), 1u);
    for (const auto& [r, name] : made) EXPECT_EQ(std::string(r->name), name);
    arena.releaseAll();
    EXPECT_EQ(arena.chunkCount(), 0u);
}

TEST(NamedRecordArena, HoldsNamesToTheTextArenaLongest) {
    NamedRecordArena<NamedRecord> arena;
    NamedRecord* first = arena.create("first");
    const std::string longest(NamedRecordArena<NamedRecord>::kMaxNameLength, 'x');
    ASSERT_EQ(longest.size(), 8187u);
    NamedRecord* big = arena.create(longest);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(std::string(big->name), longest);
    EXPECT_EQ(arena.create(std::string(8188, 'y')), nullptr);
    EXPECT_STREQ(first->name, "first");
    // An empty name is valid and gives an empty string, not a refusal.
    EXPECT_STREQ(arena.create("")->name, "");
}

TEST(RecordIndex, FindsOnlyWhatTheLastSortSaw) {
    TypedPool<Record> pool;
    RecordList<Record> list;
    RecordIndex<Record> index;
    auto less = [](const Record* a, const Record* b) { return a->key < b->key; };
    // Makes a three-way probe for the search: negative when the wanted key sorts before the
    // record, positive when after, 0 on a match. It has to agree with the order in less.
    auto key = [](std::uint32_t k) {
        return [k](const Record& r) { return k < r.key ? -1 : (k > r.key ? 1 : 0); };
    };
    EXPECT_EQ(index.find(key(1)), nullptr) << "no index yet";
    // Building from an empty list succeeds; the index then exists but finds nothing.
    ASSERT_TRUE(index.build(list, less));
    EXPECT_EQ(index.find(key(1)), nullptr);
    EXPECT_EQ(index.nth(0), nullptr);

    for (std::uint32_t k : {30u, 10u, 20u}) {
        Record* r = pool.create();
        r->key = k;
        list.append(r);
    }
    ASSERT_TRUE(index.build(list, less));
    // Appended after the build, so the list counts 4 records while the index still holds 3: key 5
    // is not found, place 0 is still 10, and place 3 is null.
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
