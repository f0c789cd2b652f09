// Records by id in chunks: whatever order ids come in, across chunk splits,
// every id finds its latest record, the records list in ascending id, and a
// repeated id hands back what it replaced.
#include "core/cppdb/id_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace qel::core::cppdb {
namespace {

// The fixed seed repeats the same order on every run with a given standard library, so a failure
// can be reproduced.
std::vector<std::uint32_t> shuffled(std::vector<std::uint32_t> ids) {
    std::mt19937 random(31);
    std::shuffle(ids.begin(), ids.end(), random);
    return ids;
}

TEST(IdMap, AnswersAsAnOrderedMapWhateverTheOrderOfIds) {
    std::vector<std::uint32_t> ascending;
    // The ids are the multiples of 3 from 3 to 180, which leaves gaps where a look-up must find
    // nothing.
    for (std::uint32_t k = 1; k <= 60; ++k) ascending.push_back(k * 3);
    std::vector<std::uint32_t> descending(ascending.rbegin(), ascending.rend());
    std::vector<std::uint32_t> mostlyAscending = ascending;
    // Exchanges ids 33 and 123, so a long ascending run is broken in just two places.
    std::swap(mostlyAscending[10], mostlyAscending[40]);
    std::vector<std::uint32_t> withRepeats = shuffled(ascending);
    // Id 9 is put twice more, so its last put must hand back the second record and not the first.
    // Ids 3 and 180 repeat at the two ends of the map.
    withRepeats.insert(withRepeats.end(), {9, 90, 3, 180, 9});
    const struct {
        const char* what;
        std::vector<std::uint32_t> ids;
    } cases[] = {
        {"ascending", ascending},
        {"descending", descending},
        {"one out of order", mostlyAscending},
        {"shuffled", shuffled(ascending)},
        {"repeats", withRepeats},
    };
    // Records are stand-in addresses, never dereferenced.
    const auto recordFor = [](std::size_t n) { return reinterpret_cast<int*>((n + 1) * 8); };
    for (const auto& c : cases) {
        IdMap<int, 4> map;  // small chunks, so that they fill and split
        // The standard map serves as the reference; both receive the same puts.
        std::map<std::uint32_t, int*> expected;
        for (std::size_t n = 0; n < c.ids.size(); ++n) {
            // Looked up before the reference is updated, because put must return the record that
            // was there until now, or null for a new id.
            const auto found = expected.find(c.ids[n]);
            int* before = found == expected.end() ? nullptr : found->second;
            EXPECT_EQ(map.put(c.ids[n], recordFor(n)), before) << c.what << " " << c.ids[n];
            expected[c.ids[n]] = recordFor(n);
        }
        EXPECT_EQ(map.size(), expected.size()) << c.what;
        // The highest id held, not the latest one put: in the descending case the last put is 3,
        // yet 180 is expected.
        EXPECT_EQ(map.lastId(), expected.rbegin()->first) << c.what;
        // The range covers ids below the first, in the gaps and above the last, as well as those
        // held.
        for (std::uint32_t id = 0; id <= 200; ++id) {
            const auto found = expected.find(id);
            EXPECT_EQ(map.find(id), found == expected.end() ? nullptr : found->second) << c.what << " " << id;
        }
        std::vector<int*> listed(map.records().begin(), map.records().end());
        std::vector<int*> inOrder;
        for (const auto& [id, record] : expected) inOrder.push_back(record);
        EXPECT_EQ(listed, inOrder) << c.what;
    }
}

TEST(IdMap, EmptyAndClearedMapsFindNothing) {
    IdMap<int, 4> map;
    EXPECT_EQ(map.find(5), nullptr);
    EXPECT_EQ(map.records().begin(), map.records().end());
    EXPECT_EQ(map.lastId(), 0u);
    int record = 0;
    // Nine ids are more than two chunks of four can hold, so clear has several chunks to drop. One
    // record can serve for all of them, since only its address is kept.
    for (std::uint32_t id = 1; id <= 9; ++id) map.put(id, &record);
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.find(5), nullptr);
    EXPECT_EQ(map.records().begin(), map.records().end());
}

}  // namespace
}  // namespace qel::core::cppdb
