/*
 * Checks the arithmetic that places columns, finds them under the mouse and puts text into their
 * cells. Most layout tests start from the same three columns, change them through calls that take
 * a column id, and compare the resulting rectangles, hits or widths. Removing or resizing a column
 * shifts those to its right, and the last visible one stretches to the client's right edge. The
 * text tests need no layout: they check plain functions for scrolled and aligned text, and cut
 * byte strings into cells by repeated calls that move on by the bytes each cell took.
 */
#include "host/frame/views/column_layout.h"
#include "host/frame/views/text_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qel::host;

// Three columns of 40, 80 and 60 pixels; lines 16 pixels high; a client
// area 300 pixels wide.
ColumnLayout threeColumns() {
    ColumnLayout layout;
    // The columns start at 0, 40 and 120 and end at 180, so a client 300 wide leaves 120 pixels
    // for the last one to fill.
    layout.create(10, 40, true, true);
    layout.create(20, 80, true, true);
    layout.create(30, 60, true, true);
    return layout;
}

// An unknown id turns into -1 on all sides, which cannot be mistaken for the zero rectangle of a
// hidden column.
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
    // The isDisp call just before matters: it looks 30 up while it exists, so an outdated cached
    // answer would show on the next line.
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
    // Left edges belong to the column and right edges do not: 39 is in column 10, 40 in 20. The
    // client's own limits, 300 and 200, are already outside.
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
    // Column 10 ends at 40 and its border can be gripped one pixel to either side, from 39 to 41.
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
    // Dropping at 10, left of the column's own start at 40, gives the minimum width 3, and column
    // 30 moves up to 43.
    layout.finishBorderDrag(20, 10, 300);
    EXPECT_EQ(layout.find(20)->width, 3);
    EXPECT_EQ(layout.find(30)->left, 43);

    ColumnLayout fonts;
    fonts.create(1, 80, true, true);
    fonts.create(2, 13, true, true);
    // Widths scale by 10/8: 80 becomes 100, and 13 becomes 16.25, stored as 16. The left edges are
    // worked out again from the new widths.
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
    // Centred: 100 + (100 - 40) / 2 = 130. The right-aligned form ends a blank before the edge,
    // 200 - 8 - 40 = 152, and the unknown format 7 is placed the same way.
    EXPECT_EQ(headerTextX(1, 100, 200, 8, 40), 130);
    EXPECT_EQ(headerTextX(2, 100, 200, 8, 40), 152);
    EXPECT_EQ(headerTextX(7, 100, 200, 8, 40), 152);
}

// The cells of a line of bytes: well-formed UTF-8 characters take their
// bytes' columns, every other byte a column of its own.
struct ByteCell {
    char32_t code;
    int bytes;
    bool operator==(const ByteCell&) const = default;
};

std::vector<ByteCell> byteCellsOf(std::string_view line) {
    std::vector<ByteCell> cells;
    // The step comes from the cell itself, so the loop ends only if textCellAt reports at least
    // one byte for each position.
    for (std::size_t at = 0; at < line.size();) {
        const auto cell = textCellAt(line, at);
        cells.push_back({cell.code, cell.bytes});
        at += std::size_t(cell.bytes);
    }
    return cells;
}

void PrintTo(const ByteCell& cell, std::ostream* out) { *out << "U+" << std::hex << unsigned(cell.code) << "/" << cell.bytes; }

constexpr char32_t kR = qel::host::kReplacementCharacter;

TEST(TextCells, EachByteIsAColumnWhateverTheEncoding) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<ByteCell> cells;
    };
    // A rejected sequence costs one cell per byte, not one for the whole: E2 86 20 gives two
    // replacements and leaves the blank as a character. The NUL case passes its length, since a
    // plain literal would end at the zero.
    const Case cases[] = {
        {"ASCII", "a=1", {{'a', 1}, {'=', 1}, {'1', 1}}},
        {"UTF-8 e acute", "\xC3\xA9x", {{0xE9, 2}, {'x', 1}}},
        {"UTF-8 arrow", "\xE2\x86\x92", {{0x2192, 3}}},
        {"UTF-8 kanji", "\xE8\xA1\xA8", {{0x8868, 3}}},
        {"UTF-8 outside the first plane", "\xF0\x9F\x98\x80", {{0x1F600, 4}}},
        {"highest code point", "\xF4\x8F\xBF\xBF", {{0x10FFFF, 4}}},
        {"Latin-1 e acute", "caf\xE9 ", {{'c', 1}, {'a', 1}, {'f', 1}, {kR, 1}, {' ', 1}}},
        {"Latin-1 at the end", "\xE9", {{kR, 1}}},
        // "Kome" in Shift-JIS: lead bytes never start UTF-8 here, the second
        // byte 0x52 is an ASCII letter of its own.
        {"Shift-JIS", "\x83\x52\x83\x81", {{kR, 1}, {'R', 1}, {kR, 1}, {kR, 1}}},
        {"a sequence cut short", "\xE2\x86 ", {{kR, 1}, {kR, 1}, {' ', 1}}},
        {"cut short by the end", "\xF0\x9F\x98", {{kR, 1}, {kR, 1}, {kR, 1}}},
        {"overlong slash", "\xC0\xAF", {{kR, 1}, {kR, 1}}},
        {"overlong three bytes", "\xE0\x80\xAF", {{kR, 1}, {kR, 1}, {kR, 1}}},
        {"surrogate", "\xED\xA0\x80", {{kR, 1}, {kR, 1}, {kR, 1}}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {{kR, 1}, {kR, 1}, {kR, 1}, {kR, 1}}},
        {"never a lead", "\xFF\xFE", {{kR, 1}, {kR, 1}}},
        {"a lone continuation", "\x80", {{kR, 1}}},
        {"NUL", std::string("a\0b", 3), {{'a', 1}, {0, 1}, {'b', 1}}},
    };
    for (const Case& c : cases) EXPECT_EQ(byteCellsOf(c.bytes), c.cells) << c.what;
}

}  // namespace
