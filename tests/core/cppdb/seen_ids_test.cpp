// The ids a walk has met, against a plain set, for walks shorter and longer
// than the few kept in a vector, each walked twice over with a clear between.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "core/cppdb/seen_ids.h"

namespace {

using qel::core::cppdb::SeenIds;

TEST(SeenIds, AnIdIsNewOncePerWalkWhateverTheWalksLength) {
    constexpr std::size_t kFew = SeenIds::kFew;
    SeenIds seen;
    for (const std::size_t distinct : {std::size_t{0}, std::size_t{1}, kFew - 1, kFew, kFew + 1, 3 * kFew}) {
        SCOPED_TRACE(distinct);
        // Each id comes back at once and again after all the others, and
        // id 0 and the largest id are among them.
        std::vector<std::uint32_t> walk;
        for (std::size_t i = 0; i < distinct; ++i) {
            const std::uint32_t id = i == 1 ? UINT32_MAX : static_cast<std::uint32_t>(i * 7);
            walk.push_back(id);
            walk.push_back(id);
        }
        const std::size_t firstPass = walk.size();
        for (std::size_t i = 0; i < firstPass; i += 2) walk.push_back(walk[i]);
        for (int pass = 0; pass < 2; ++pass) {
            seen.clear();
            std::set<std::uint32_t> expected;
            for (const std::uint32_t id : walk) EXPECT_EQ(seen.insert(id), expected.insert(id).second) << id;
        }
    }
}

}  // namespace
