/*
 * Checks the arithmetic for placing panel items: snapping, clamping, hit testing, pasting, arrow
 * keys and scrolling. Rectangles are given as left, top, right, bottom in canvas units, and the
 * expected values follow from a canvas 3000 units wide and high. The functions take the visible
 * rectangle and grid step as arguments and hold no state between calls, so the rows are
 * independent of each other.
 */
#include "addins/guiio/model/panel_geometry.h"

#include <gtest/gtest.h>

namespace qel::guiio {
namespace {

// Edges are rounded down to the grid, the right and bottom ones too: 58 becomes 50. If an edge
// pair falls together, the far edge moves one step on. With a step of 8, 17 and 20 both become 16,
// and the right edge is then set to 24.
TEST(PanelSnap, EveryEdgeOnTheGridAndAtLeastOneStep) {
    struct Case {
        PanelRect in;
        GridStep grid;
        PanelRect out;
    } cases[] = {
        {{13, 27, 58, 49}, {10, 10}, {10, 20, 50, 40}},
        {{23, 34, 25, 36}, {10, 10}, {20, 30, 30, 40}},  // a drag smaller than a step
        {{40, 40, 40, 40}, {10, 10}, {40, 40, 50, 50}},
        {{17, 33, 20, 40}, {8, 16}, {16, 32, 24, 48}},
    };
    for (const Case& c : cases) EXPECT_EQ(snap(c.in, c.grid), c.out) << c.in.left << "," << c.in.top;
}

TEST(PanelClamp, KeepsTheItemInsideTheVisibleRectangleAndTheCanvas) {
    const PanelRect v{100, 200, 500, 600};
    const PanelRect wide{2600, 0, 3100, 400};  // a client wider than what is left of the canvas
    struct Case {
        const char* what;
        PanelRect in;
        PanelRect visible;
        // Moving keeps the size: an item past the left edge is shifted to one step inside it, 100
        // + 10 = 110, and its right edge goes along to 160.
        PanelRect moved;
        // Resizing pulls in just the edge that is outside. A left edge too near the right side
        // stops two steps before it, 500 - 20 = 480, so the item cannot shrink to nothing. Where
        // the view reaches past the canvas, the limit is one step before its end, 2990.
        PanelRect resized;
    } cases[] = {
        {"left edge", {95, 300, 145, 330}, v, {110, 300, 160, 330}, {110, 300, 145, 330}},
        {"right edge", {460, 300, 510, 330}, v, {450, 300, 500, 330}, {460, 300, 500, 330}},
        {"top edge", {200, 195, 250, 225}, v, {200, 210, 250, 240}, {200, 210, 250, 225}},
        {"bottom edge", {200, 580, 250, 610}, v, {200, 570, 250, 600}, {200, 580, 250, 600}},
        {"left too near the right", {495, 300, 545, 330}, v, {450, 300, 500, 330}, {480, 300, 500, 330}},
        {"inside", {200, 300, 250, 330}, v, {200, 300, 250, 330}, {200, 300, 250, 330}},
        {"canvas end beyond the view", {2950, 100, 3000, 130}, wide, {2940, 100, 2990, 130}, {2950, 100, 2990, 130}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clamp(c.in, c.in.width(), c.in.height(), c.visible, {10, 10}, false), c.moved) << c.what;
        EXPECT_EQ(clamp(c.in, c.in.width(), c.in.height(), c.visible, {10, 10}, true), c.resized) << c.what;
    }
}

TEST(PanelTracker, HitCodesAndTheirCursors) {
    // The handles lie outside the rectangle, so the probes are 3 units beyond its edges. Between
    // handles the border counts as nothing.
    const PanelRect r{100, 100, 200, 160};
    struct Case {
        int x, y;
        int code;
        PanelCursor cursor;
    } cases[] = {
        {97, 97, kHitTopLeft, PanelCursor::SizeNWSE},     {203, 97, kHitTopRight, PanelCursor::SizeNESW},
        {203, 163, kHitBottomRight, PanelCursor::SizeNWSE}, {97, 163, kHitBottomLeft, PanelCursor::SizeNESW},
        {150, 97, kHitTop, PanelCursor::SizeNS},          {203, 130, kHitRight, PanelCursor::SizeWE},
        {150, 163, kHitBottom, PanelCursor::SizeNS},      {97, 130, kHitLeft, PanelCursor::SizeWE},
        {150, 130, kHitMiddle, PanelCursor::Arrow},       {300, 300, kHitNothing, PanelCursor::Arrow},
        {120, 97, kHitNothing, PanelCursor::Arrow},  // above the edge, between handles
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hitTest(r, c.x, c.y), c.code) << c.x << "," << c.y;
        EXPECT_EQ(cursorForHit(c.code), c.cursor) << c.code;
    }
}

// A copy goes one step right and down from the last. A direction that would reach 3000 stays where
// it is, and if both would, the copy goes one step back in both: 2950, 2960 becomes 2940, 2950.
// Scrolling is asked for once the new edge touches the edge of the view, as 390 + 10 = 400 does.
TEST(PanelPaste, CascadesDownRightAndTurnsBackAtTheCanvasEnd) {
    const PanelRect v{0, 0, 500, 400};
    struct Case {
        PanelRect buffer;
        PanelRect next;
        bool scrollDown, scrollRight;
    } cases[] = {
        {{100, 100, 150, 130}, {110, 110, 160, 140}, false, false},
        {{100, 380, 150, 390}, {110, 390, 160, 400}, true, false},
        {{460, 100, 490, 130}, {470, 110, 500, 140}, false, true},
        {{100, 2960, 150, 2990}, {110, 2960, 160, 2990}, false, false},
        {{2950, 100, 2990, 130}, {2950, 110, 2990, 140}, false, false},
        {{2950, 2960, 2990, 2990}, {2940, 2950, 2980, 2980}, false, false},
    };
    for (const Case& c : cases) {
        const PasteStep step = cascadePaste(c.buffer, v, {10, 10});
        EXPECT_EQ(step.rect, c.next) << c.buffer.left << "," << c.buffer.top;
        EXPECT_EQ(step.scrollDown, c.scrollDown);
        EXPECT_EQ(step.scrollRight, c.scrollRight);
    }
}

// The edge moved must stay strictly inside the canvas: from 10 a step left would give 0 and is
// refused, from 11 it gives 1. To the right, 2989 may go to 2999. The position is not snapped to
// the grid.
TEST(PanelArrowKeys, MoveOneStepAndStopAtTheCanvasEdges) {
    const PanelRect v{0, 0, 500, 400};
    const PanelRect lower{0, 200, 500, 600};
    struct Case {
        PanelRect in;
        ArrowKey key;
        PanelRect visible;
        bool moved;
        PanelRect out;
        bool scroll;
    } cases[] = {
        {{10, 100, 60, 130}, ArrowKey::Left, v, false, {}, false},
        {{11, 100, 60, 130}, ArrowKey::Left, v, true, {1, 100, 50, 130}, false},
        {{2940, 100, 2999, 130}, ArrowKey::Right, v, false, {}, false},
        {{2930, 100, 2989, 130}, ArrowKey::Right, v, true, {2940, 100, 2999, 130}, true},
        {{100, 10, 150, 40}, ArrowKey::Up, v, false, {}, false},
        {{100, 2950, 150, 2990}, ArrowKey::Down, v, false, {}, false},
        {{440, 100, 490, 130}, ArrowKey::Right, v, true, {450, 100, 500, 130}, true},
        {{100, 100, 150, 130}, ArrowKey::Down, v, true, {100, 110, 150, 140}, false},
        {{100, 210, 150, 240}, ArrowKey::Up, lower, true, {100, 200, 150, 230}, true},
    };
    for (const Case& c : cases) {
        const auto move = moveByArrow(c.in, c.key, c.visible, {10, 10});
        ASSERT_EQ(move.has_value(), c.moved) << c.in.left << "," << c.in.top;
        // A refused move has no rectangle, so the empty one in such rows is never compared.
        if (!move) continue;
        EXPECT_EQ(move->rect, c.out);
        EXPECT_EQ(move->scrollLine, c.scroll);
    }
}

TEST(PanelScrolling, IntoViewAndByTheScrollBars) {
    const GridStep g{10, 10};
    EXPECT_EQ(scrollIntoView({20, 20, 60, 50}, {0, 0, 500, 400}, {0, 0}, 500, 400, g), (ScrollPosition{0, 0}));
    // The item is brought to one step from the view's left, 600 - 10 = 590. Vertically it is
    // already visible, so that position stays 0.
    EXPECT_EQ(scrollIntoView({600, 100, 650, 130}, {0, 0, 500, 400}, {0, 0}, 500, 400, g),
              (ScrollPosition{590, 0}));
    // 2890 and 2940 would show space past the canvas, so the limits 3000 - 500 and 3000 - 400
    // apply.
    EXPECT_EQ(scrollIntoView({2900, 2950, 2950, 2990}, {0, 0, 500, 400}, {0, 0}, 500, 400, g),
              (ScrollPosition{2500, 2600}));
    // 5 - 10 would be negative and is held at 0.
    EXPECT_EQ(scrollIntoView({5, 5, 40, 30}, {1000, 1000, 1500, 1400}, {1000, 1000}, 500, 400, g),
              (ScrollPosition{0, 0}));

    // A line is 10 units and a page is the client size, 500. Results stay within 0 and 2500: a
    // page down from 2100 stops at 2500, a page up from 300 at 0. Track takes the thumb position
    // in place of the current one, and an unknown code changes nothing.
    struct Case {
        ScrollCode code;
        int position;
        int track;
        int out;
    } cases[] = {
        {ScrollCode::LineUp, 5, 0, 0},       {ScrollCode::LineDown, 2490, 0, 2500},
        {ScrollCode::LineDown, 2495, 0, 2500}, {ScrollCode::LineDown, 100, 0, 110},
        {ScrollCode::PageUp, 300, 0, 0},     {ScrollCode::PageDown, 2000, 0, 2500},
        {ScrollCode::PageDown, 2100, 0, 2500}, {ScrollCode::PageDown, 100, 0, 600},
        {ScrollCode::Top, 700, 0, 0},        {ScrollCode::Bottom, 700, 0, 2500},
        {ScrollCode::Track, 0, 2800, 2500},  {ScrollCode::Other, 700, 0, 700},
    };
    for (const Case& c : cases) EXPECT_EQ(scrollTo(c.code, c.position, 500, c.track), c.out) << int(c.code);
}

}  // namespace
}  // namespace qel::guiio
