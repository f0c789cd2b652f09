#include "host/frame/views/column_layout.h"

#include <gtest/gtest.h>

namespace {

using namespace qel::host;

// Three columns of 40, 80 and 60 pixels; lines 16 pixels high; a client
// area 300 pixels wide.
ColumnLayout threeColumns() {
    ColumnLayout layout;
    layout.create(10, 40, true, true);
    layout.create(20, 80, true, true);
    layout.create(30, 60, true, true);
    return layout;
}

qel::Rect rectOf(const ColumnLayout& layout, int id, int line) {
    return layout.cell(id, line, 16, 300).value_or(qel::Rect{-1, -1, -1, -1});
}

TEST(ColumnLayout, CellsAndTheLastColumnReachingTheRightEdge) {
    struct Step {
        const char* what;
        void (*change)(ColumnLayout&);
        int id;
        qel::Rect expected;  // line 2
    };
    const Step steps[] = {
        {"second column", [](ColumnLayout&) {}, 20, {40, 32, 120, 48}},
        {"last reaches the edge", [](ColumnLayout&) {}, 30, {120, 32, 300, 48}},
        {"hiding the last", [](ColumnLayout& l) { l.show(30, false); }, 20, {40, 32, 300, 48}},
        {"hidden is empty", [](ColumnLayout& l) { l.show(30, false); }, 30, {0, 0, 0, 0}},
        {"width 2 stored as 3", [](ColumnLayout& l) { l.setWidth(10, 2); }, 20, {3, 32, 83, 48}},
        {"only the first visible", [](ColumnLayout& l) { l.show(20, false), l.show(30, false); },
         10, {0, 32, 300, 48}},
        {"first hidden, nothing behind it",
         [](ColumnLayout& l) { l.show(10, false), l.show(20, false), l.show(30, false); }, 10,
         {0, 0, 0, 0}},
        {"deleted column", [](ColumnLayout& l) { l.remove(20); }, 30, {40, 32, 300, 48}},
    };
    for (const Step& step : steps) {
        ColumnLayout layout = threeColumns();
        step.change(layout);
        const qel::Rect r = rectOf(layout, step.id, 2);
        EXPECT_EQ(r.left, step.expected.left) << step.what;
        EXPECT_EQ(r.top, step.expected.top) << step.what;
        EXPECT_EQ(r.right, step.expected.right) << step.what;
        EXPECT_EQ(r.bottom, step.expected.bottom) << step.what;
    }
    ColumnLayout hidden = threeColumns();
    hidden.show(10, false), hidden.show(20, false), hidden.show(30, false);
    EXPECT_TRUE(hidden.find(10)->last);
    EXPECT_FALSE(threeColumns().cell(99, 0, 16, 300));
}

TEST(ColumnLayout, OperationsOnUnknownIdsFail) {
    ColumnLayout layout = threeColumns();
    EXPECT_EQ(layout.setWidth(99, 10), 0);
    EXPECT_EQ(layout.set(99, 10, true, true), 0);
    EXPECT_EQ(layout.show(99, false), 0);
    EXPECT_EQ(layout.setVariable(99, false), 0);
    EXPECT_EQ(layout.remove(99), 0);
    EXPECT_EQ(layout.isDisp(99), 0);
    EXPECT_EQ(layout.isDisp(20), 1);
    // The lookup cache forgets a deleted column.
    EXPECT_EQ(layout.isDisp(30), 1);
    EXPECT_EQ(layout.remove(30), 1);
    EXPECT_EQ(layout.isDisp(30), 0);
    EXPECT_EQ(ColumnLayout().cell(1, 0, 16, 300), std::nullopt);
}

TEST(ColumnLayout, HitTests) {
    const ColumnLayout layout = threeColumns();
    struct Case {
        int x, y;
        std::optional<int> column;
    };
    for (const Case& c : {Case{0, 0, 10}, {39, 5, 10}, {40, 5, 20}, {299, 40, 30},
                          {300, 40, std::nullopt}, {-1, 5, std::nullopt},
                          {10, 200, std::nullopt}}) {
        EXPECT_EQ(layout.columnAt(c.x, c.y, 16, 300, 200), c.column) << c.x << "," << c.y;
    }
    ColumnLayout fixed = threeColumns();
    fixed.setVariable(20, false);
    struct Border {
        int x;
        std::optional<int> column;
    };
    for (const Border& b : {Border{38, std::nullopt}, {39, 10}, {40, 10}, {41, 10},
                            {42, std::nullopt}, {120, std::nullopt} /* not variable */,
                            {180, std::nullopt} /* the last column */}) {
        EXPECT_EQ(fixed.borderAt(b.x), b.column) << b.x;
    }
}

TEST(ColumnLayout, BorderDragLimitsAndFontScaling) {
    ColumnLayout layout = threeColumns();
    EXPECT_EQ(layout.clampBorder(20, 41, 300), 43);   // never narrower than 3
    EXPECT_EQ(layout.clampBorder(20, 298, 300), 298);
    EXPECT_EQ(layout.clampBorder(20, 299, 300), 300);  // beyond right - 2: the edge
    layout.finishBorderDrag(20, 10, 300);
    EXPECT_EQ(layout.find(20)->width, 3);
    EXPECT_EQ(layout.find(30)->left, 43);

    ColumnLayout fonts;
    fonts.create(1, 80, true, true);
    fonts.create(2, 13, true, true);
    fonts.scaleWidths(8, 10);
    EXPECT_EQ(fonts.find(1)->width, 100);
    EXPECT_EQ(fonts.find(2)->width, 16);
    EXPECT_EQ(fonts.find(2)->left, 100);
}

TEST(ColumnLayout, ScrolledTextAndHeaderPlacement) {
    EXPECT_EQ(scrolledText("abc", 5), " ");
    EXPECT_EQ(scrolledText("abcdefg", 5), "fg");
    EXPECT_EQ(scrolledText("abcde", 5), "");
    EXPECT_EQ(scrolledText("abc", 0), "abc");
    // Cell 100..200, a blank 8 wide, a text 40 wide.
    EXPECT_EQ(headerTextX(0, 100, 200, 8, 40), 108);
    EXPECT_EQ(headerTextX(1, 100, 200, 8, 40), 130);
    EXPECT_EQ(headerTextX(2, 100, 200, 8, 40), 152);
    EXPECT_EQ(headerTextX(7, 100, 200, 8, 40), 152);
}

}  // namespace
