// The Window menu's layouts: a cascade stays in the area, tiles cover the window area exactly without
// overlapping, in the shape each direction asks for, and minimised windows
// fill rows from the bottom-left corner.
#include "host/frame/mainframe/window_arrangement.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace qel::host::test {
namespace {

bool overlap(const AreaRect& a, const AreaRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

struct TileCase {
    int count;
    TileDirection direction;
    // Distinct left edges (columns) and top edges (rows) the tiles use.
    int columns;
    int rows;
};

class Tiles : public ::testing::TestWithParam<TileCase> {};

TEST_P(Tiles, CoverTheAreaWithoutOverlapInTheirShape) {
    const TileCase& c = GetParam();
    // Sizes that do not divide, so that rounding is seen.
    const AreaRect area{3, 5, 1001, 703};
    const auto tiles = tileWindows(area, c.count, c.direction);
    ASSERT_EQ(static_cast<int>(tiles.size()), c.count);
    long long covered = 0;
    std::set<int> lefts;
    std::set<int> tops;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const AreaRect& tile = tiles[i];
        EXPECT_GT(tile.width, 0);
        EXPECT_GT(tile.height, 0);
        EXPECT_GE(tile.x, area.x);
        EXPECT_GE(tile.y, area.y);
        EXPECT_LE(tile.x + tile.width, area.x + area.width);
        EXPECT_LE(tile.y + tile.height, area.y + area.height);
        for (std::size_t j = i + 1; j < tiles.size(); ++j) EXPECT_FALSE(overlap(tile, tiles[j])) << i << " " << j;
        covered += static_cast<long long>(tile.width) * tile.height;
        lefts.insert(tile.x);
        tops.insert(tile.y);
    }
    EXPECT_EQ(covered, static_cast<long long>(area.width) * area.height);
    EXPECT_EQ(static_cast<int>(lefts.size()), c.columns);
    EXPECT_EQ(static_cast<int>(tops.size()), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Window, Tiles,
    ::testing::Values(TileCase{1, TileDirection::Horizontal, 1, 1}, TileCase{3, TileDirection::Horizontal, 1, 3},
                      TileCase{3, TileDirection::Vertical, 3, 1}, TileCase{4, TileDirection::Horizontal, 2, 2},
                      // Five: two columns, the second with the third window;
                      // the rows of two and three tiles start at 0, 1/3, 1/2, 2/3.
                      TileCase{5, TileDirection::Horizontal, 2, 4}, TileCase{5, TileDirection::Vertical, 4, 2},
                      // Ten: columns of 3, 3 and 4.
                      TileCase{10, TileDirection::Horizontal, 3, 6}));

TEST(Tiles, NothingToTileGivesNoTiles) {
    EXPECT_TRUE(tileWindows({0, 0, 100, 100}, 0, TileDirection::Horizontal).empty());
    EXPECT_TRUE(tileWindows({0, 0, 0, 100}, 2, TileDirection::Vertical).empty());
}

TEST(Cascade, OneSizeEachAStepLowerStartingAgainWhenTheDiagonalIsFull) {
    const AreaRect area{0, 0, 800, 600};
    const auto three = cascadeWindows(area, 3, 20);
    EXPECT_EQ(three, (std::vector<AreaRect>{{0, 0, 760, 560}, {20, 20, 760, 560}, {40, 40, 760, 560}}));
    // Many windows shrink no further than half the area; the sixteenth
    // starts the diagonal again.
    const auto many = cascadeWindows(area, 40, 20);
    ASSERT_EQ(many.size(), 40u);
    for (const AreaRect& place : many) {
        EXPECT_EQ(place.width, 400);
        EXPECT_EQ(place.height, 300);
        EXPECT_LE(place.x + place.width, area.width);
        EXPECT_LE(place.y + place.height, area.height);
    }
    EXPECT_EQ(many[15].y, 300);
    EXPECT_EQ(many[16].y, 0);
    EXPECT_TRUE(cascadeWindows(area, 0, 20).empty());
}

TEST(ArrangeIcons, RowsFromTheBottomLeftCorner) {
    const auto places = arrangeIcons({10, 20, 350, 400}, 5, 160, 30);
    // Two icons fit a row of 350.
    const std::vector<AreaRect> expected{{10, 390, 160, 30}, {170, 390, 160, 30}, {10, 360, 160, 30},
                                         {170, 360, 160, 30}, {10, 330, 160, 30}};
    EXPECT_EQ(places, expected);
    // An area narrower than an icon still puts one in each row.
    const auto narrow = arrangeIcons({0, 0, 50, 100}, 2, 160, 30);
    ASSERT_EQ(narrow.size(), 2u);
    EXPECT_EQ(narrow[1].y, 40);
    EXPECT_TRUE(arrangeIcons({0, 0, 50, 100}, 2, 0, 30).empty());
}

}  // namespace
}  // namespace qel::host::test
