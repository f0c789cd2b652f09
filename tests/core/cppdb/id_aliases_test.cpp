// Ids that stand for other ids: ranges that overlap nothing are taken in any
// order and translate every id inside them; a set of ranges with one that
// cannot be taken leaves the aliases as they were.
#include "core/cppdb/id_aliases.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace qel::core::cppdb {
namespace {

TEST(IdAliases, TranslatesIdsInsideRangesOnly) {
    IdAliases aliases;
    for (const std::uint32_t id : {0u, 1u, 0xFFFFFFFFu}) EXPECT_FALSE(aliases.translate(id)) << "none held, " << id;
    ASSERT_TRUE(aliases.addAll(std::vector<IdRange>{{500, 540, 100}, {560, 561, 130}}));
    ASSERT_TRUE(aliases.add({200, 210, 10}));  // before the others
    struct Case {
        std::uint32_t id;
        std::optional<std::uint32_t> target;
    };
    for (const Case& c : std::vector<Case>{{199, std::nullopt}, {200, 10}, {209, 19}, {210, std::nullopt},
                                           {500, 100}, {539, 139}, {540, std::nullopt}, {560, 130},
                                           {561, std::nullopt}, {0, std::nullopt}, {0xFFFFFFFF, std::nullopt}})
        EXPECT_EQ(aliases.translate(c.id), c.target) << c.id;
}

TEST(IdAliases, ASetWithARangeThatCannotBeTakenChangesNothing) {
    const std::vector<std::vector<IdRange>> refused = {
        {{300, 320, 1}, {530, 531, 2}},            // overlaps a range held
        {{300, 320, 1}, {310, 330, 2}},            // overlap among themselves
        {{300, 300, 1}},                           // empty
        {{300, 320, 0xFFFFFFF0}},                  // target past the last id
        {{510, 511, 2}},                           // inside a range held
        {{490, 501, 2}},                           // reaches into a range held
    };
    for (const auto& ranges : refused) {
        IdAliases aliases;
        ASSERT_TRUE(aliases.add({500, 540, 100}));
        EXPECT_FALSE(aliases.addAll(ranges));
        EXPECT_EQ(aliases.size(), 1u);
        EXPECT_FALSE(aliases.translate(300));
        EXPECT_EQ(aliases.translate(510), 110u);
    }
}

// Ranges that do not go at the end go as far back as they belong, however
// far that is, and one that overlaps a range held far back is refused.
TEST(IdAliases, RangesGoWhereTheyBelongAmongMany) {
    IdAliases aliases;
    // Every tenth id from 1000 on, one id wide, each standing for id / 10.
    for (std::uint32_t id = 1000; id < 2000; id += 10) ASSERT_TRUE(aliases.add({id, id + 1, id / 10}));
    for (const std::uint32_t low : {1995u, 1985u, 1905u, 1745u, 1365u, 1005u, 995u, 5u})
        ASSERT_TRUE(aliases.add({low, low + 2, 7000 + low})) << low;
    EXPECT_FALSE(aliases.add({1499, 1501, 1})) << "overlaps 1500";
    EXPECT_FALSE(aliases.add({1006, 1007, 1})) << "overlaps 1005..1006";
    for (std::uint32_t id = 1000; id < 2000; id += 10) EXPECT_EQ(aliases.translate(id), id / 10) << id;
    for (const std::uint32_t low : {1995u, 1985u, 1905u, 1745u, 1365u, 1005u, 995u, 5u}) {
        EXPECT_EQ(aliases.translate(low + 1), 7001 + low) << low;
        EXPECT_FALSE(aliases.translate(low + 2)) << low;
    }
}

TEST(IdAliases, TheTargetOfAnIdAmongGivenRanges) {
    const std::vector<IdRange> ranges{{40, 44, 4}, {50, 51, 9}};
    EXPECT_EQ(IdAliases::translate(ranges, 42), 6u);
    EXPECT_EQ(IdAliases::translate(ranges, 50), 9u);
    EXPECT_FALSE(IdAliases::translate(ranges, 44));
}

}  // namespace
}  // namespace qel::core::cppdb
