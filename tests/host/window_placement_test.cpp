/*
 * Checks how window positions are read from comma-separated text, written back, and judged against
 * the window area. Parsing is strict: the whole text must match, with the exact number of fields,
 * or no value comes back. The area check is separate from parsing and works on plain numbers.
 */
#include "host/frame/views/window_placement.h"

#include <gtest/gtest.h>

namespace {

using namespace qel::host;

TEST(WindowPlacement, PlacementRoundTripsInItsFieldOrder) {
    // The rectangle is stored as left, right, top, bottom, so 10,310,20,220 spans 300 by 200;
    // reading it as left, top, right, bottom would swap the middle two.
    const auto placement = parsePlacement("44,1,6,-1,-1,-8,-30,10,310,20,220,0");
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->showCommand, 6);
    EXPECT_TRUE(placement->minimized());
    EXPECT_EQ(placement->normal.left, 10);
    EXPECT_EQ(placement->normal.right, 310);
    EXPECT_EQ(placement->normal.top, 20);
    EXPECT_EQ(placement->normal.bottom, 220);
    EXPECT_EQ(placement->maxY, -30);
    EXPECT_EQ(placement->showToolBar, 0);
    EXPECT_EQ(formatPlacement(*placement), "44,1,6,-1,-1,-8,-30,10,310,20,220,0");
}

TEST(WindowPlacement, MalformedTextsAreRefused) {
    for (const char* text : {"", "44,1,6,-1,-1,-8,-30,10,310,20,220",
                             "44,1,6,-1,-1,-8,-30,10,310,20,220,0,5",
                             "44,1,6,-1,-1,-8,-30,10,310,20,220,0x", "44,,6,-1,-1,-8,-30,10,310,20,220,0",
                             " 44,1,6,-1,-1,-8,-30,10,310,20,220,0", "44,1,6,-1,-1,-8,-30,10,310,20,220,"}) {
        EXPECT_FALSE(parsePlacement(text)) << text;
    }
    struct PairCase {
        const char* text;
        bool ok;
    };
    // Negative numbers are accepted, while 99999999999 is refused because it does not fit a 32-bit
    // int.
    for (const PairCase& c : {PairCase{"300,200", true}, {"-5,7", true}, {"300", false},
                              {"300,200,1", false}, {"300;200", false}, {"a,b", false},
                              {"", false}, {"300,", false}, {"99999999999,1", false}}) {
        EXPECT_EQ(parseIntPair(c.text).has_value(), c.ok) << c.text;
    }
    EXPECT_TRUE(parseIntTriple("1,0,1"));
    EXPECT_FALSE(parseIntTriple("1,0"));
}

TEST(WindowPlacement, PlaceMustKeepACaptionInsideTheArea) {
    const qel::Rect area{0, 0, 800, 600};
    struct Case {
        int left, top, width, height;
        bool fits;
    };
    // The bounds are strict on all sides: 580 + 20 reaches 600 and fails, and so does -220 + 200 +
    // 20, which gives 0.
    const Case cases[] = {
        {100, 100, 300, 200, true},
        {779, 100, 300, 200, true},   // 779 + 20 < 800
        {780, 100, 300, 200, false},  // a caption's width no longer inside
        {100, 580, 300, 200, false},
        {-319, 100, 300, 200, true},  // area.left < -319 + 300 + 20
        {-320, 100, 300, 200, false},
        {100, -220, 300, 200, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(placeFitsArea(c.left, c.top, c.width, c.height, area, 20), c.fits)
            << c.left << "," << c.top;
    }
}

}  // namespace
