/*
 * Checks when a pressed mouse turns into a drag: the pointer must have left a small square around
 * the armed point, and more than 200 ticks must have passed since arming.
 */
#include "host/frame/views/drag_arming.h"

#include <gtest/gtest.h>

namespace {

using qel::host::DragArming;
using qel::host::ViewPoint;

TEST(DragArming, StartsOnlyOutsideTheSquareAfterTheDelay) {
    struct Case {
        int dx, dy;
        std::uint32_t elapsed;
        bool starts;
    };
    const Case cases[] = {
        {2, 0, 500, false},    // two pixels never start one
        {0, -2, 500, false},
        {-3, -3, 500, false},  // the square's left and top edges are inside
        {3, 0, 500, true},     // its right edge is outside
        {0, 3, 500, true},
        {40, 40, 0, false},    // any distance within the delay
        {40, 40, 200, false},
        {3, 0, 201, true},
        {-4, 0, 201, true},
    };
    for (const Case& c : cases) {
        DragArming arming;
        // Armed at x = 100, the square holds x from 97 to 102, so 103 is outside; at tick 1200 the
        // delay still holds, at 1201 it is over.
        arming.arm({100, 50}, 1000);
        EXPECT_EQ(arming.readyToStart({100 + c.dx, 50 + c.dy}, 1000 + c.elapsed), c.starts)
            << c.dx << "," << c.dy << " after " << c.elapsed;
    }
}

TEST(DragArming, TickWrapAndDisarm) {
    DragArming arming;
    EXPECT_FALSE(arming.readyToStart({50, 50}, 5000));
    arming.arm({0, 0}, 0xFFFFFF00u);
    EXPECT_FALSE(arming.readyToStart({10, 10}, 0xFFFFFF00u + 150));
    // Elapsed ticks are taken modulo 2^32: 0x10 - 0xFFFFFF00 is 0x110, or 272, past the delay.
    EXPECT_TRUE(arming.readyToStart({10, 10}, 0x00000010u));
    arming.disarm();
    EXPECT_FALSE(arming.readyToStart({10, 10}, 0x00001000u));
}

}  // namespace
