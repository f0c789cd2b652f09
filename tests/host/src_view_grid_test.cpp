// Clicks in the source view land on the character drawn under the mouse:
// DejaVu Sans Mono at 9 points advances 7.22 pixels a character, so a view
// that counted whole pixels (or the font's average width) would drift one
// character every few words. The text of the example program, double-clicked
// at each character of a line; the word selected and the highlight drawn are
// compared with where the font itself puts the characters. Lines whose
// comments hold bytes of other encodings keep the same grid: every byte is
// a column, so the code after them is drawn, clicked, found and
// highlighted where the same line in plain ASCII has it.
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/views/font_description.h"
#include "host/srcwin/src_view.h"
#include "tests/host/qt_application_fixture.h"
#include "tests/host/srcwin/fake_core_fixture.h"

#include <QFontMetricsF>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using qel::srcwin::kSourceMode;
using qel::test::fakeCore;

// Lines 16 to 21 of examples/first_program.c, so that row 4 shows its line 19.
constexpr const char* kLines[] = {
    "#if 0 /* what the Dulo code does, line by line */",
    "void add_to_table(void)",
    "{",
    "    table[counter & 7] = counter;",
    "    total = total + counter;",
    "}",
};
constexpr int kRow = 4;

bool wordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

// The word a person double-clicking column `column` means; the character
// alone when it is none.
std::string wordAt(const std::string& line, int column) {
    if (!wordCharacter(line[std::size_t(column)])) return line.substr(std::size_t(column), 1);
    std::size_t start = std::size_t(column);
    std::size_t end = start;
    while (start > 0 && wordCharacter(line[start - 1])) --start;
    while (end < line.size() && wordCharacter(line[end])) ++end;
    return line.substr(start, end - start);
}

class SrcViewGridTest : public qel::host::test::QtWidgetTest {
protected:
    void SetUp() override {
        QtWidgetTest::SetUp();
        qel::host::test::ensureQApplication();
        qel::test::resetFakeCore();
        const auto path = folder_.path() / "first_program.c";
        std::ofstream file(path);
        for (const char* line : kLines) file << line << '\n';
        file.close();
        fakeCore().fullPath = path.string();

        view_ = std::make_unique<CSrcView>();
        view_->UseCore(core_);
        qel::FontDescription font{};
        std::strncpy(font.faceName, "DejaVu Sans Mono", sizeof font.faceName - 1);
        font.height = -12;  // 9 points
        font.weight = 400;
        font.pitchAndFamily = 0x31;
        view_->SetFontDescription(font);
        view_->resize(640, 200);
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
        view_->SetDispMode(kSourceMode);
        ASSERT_EQ(view_->ChgViewSource(path.string().c_str(), 1), 1);
    }

    // Where the font draws the line's characters: the left edge of column c
    // is the advance of the text before it.
    double drawnX(int column, int scrolled = 0) const {
        const QFontMetricsF metrics(qel::host::fontFromDescription(view_->FontDescription()), view_->viewport());
        QRect cell;
        view_->GetRectColumn(CSrcView::kColText, kRow, cell);
        const QString line = QString::fromLatin1(kLines[3]);
        return cell.left() + metrics.horizontalAdvance(line.mid(scrolled, column - scrolled));
    }

    // The inverted part of the row's text cell, read from the screen: the
    // pixels of the cell's top and bottom lines that are not the background
    // (a glyph may reach one of them, never both).
    std::pair<int, int> highlightedSpan(int row = kRow) {
        QRect cell;
        view_->GetRectColumn(CSrcView::kColText, row, cell);
        const QImage image = view_->viewport()->grab().toImage();
        const QColor background = image.pixelColor(cell.right() - 1, cell.top());
        int first = -1;
        int last = -1;
        for (int x = cell.left(); x <= cell.right(); ++x) {
            if (image.pixelColor(x, cell.top()) == background || image.pixelColor(x, cell.bottom()) == background)
                continue;
            if (first < 0) first = x;
            last = x;
        }
        return {first, last + 1};
    }

    double advance() const {
        const QFontMetricsF metrics(qel::host::fontFromDescription(view_->FontDescription()), view_->viewport());
        return metrics.horizontalAdvance(QLatin1Char('0'));
    }

    // Where the font draws column `column` of a line of ASCII on row `row`.
    double drawnX(const std::string& ascii, int column, int row) const {
        const QFontMetricsF metrics(qel::host::fontFromDescription(view_->FontDescription()), view_->viewport());
        QRect cell;
        view_->GetRectColumn(CSrcView::kColText, row, cell);
        return cell.left() + metrics.horizontalAdvance(QString::fromLatin1(ascii.substr(0, std::size_t(column))));
    }

    // The runs of ink of the row's text cell from x on, read from the
    // screen: pixel columns with a pixel clearly darker than the
    // background, joined where less than half a character apart, so that
    // each run is a word.
    std::vector<std::pair<int, int>> inkRuns(int row, int from) {
        QRect cell;
        view_->GetRectColumn(CSrcView::kColText, row, cell);
        const QImage image = view_->viewport()->grab().toImage();
        const int background = qGray(image.pixel(cell.right() - 1, cell.top()));
        std::vector<std::pair<int, int>> runs;
        for (int x = std::max(from, cell.left()); x <= cell.right(); ++x) {
            bool ink = false;
            for (int y = cell.top(); y <= cell.bottom() && !ink; ++y)
                ink = background - qGray(image.pixel(x, y)) > 96;
            if (!ink) continue;
            if (!runs.empty() && x - runs.back().second < advance() / 2) runs.back().second = x + 1;
            else runs.push_back({x, x + 1});
        }
        return runs;
    }

    std::unique_ptr<CSrcView> view_;
    qel::host::CoreFunctions core_ = qel::test::fakeCoreFunctions();
};

TEST_F(SrcViewGridTest, TheFontAdvancesAFractionOfAPixel) {
    const QFontMetricsF metrics(qel::host::fontFromDescription(view_->FontDescription()), view_->viewport());
    const double advance = metrics.horizontalAdvance(QLatin1Char('0'));
    EXPECT_NE(advance, std::floor(advance)) << advance;
}

TEST_F(SrcViewGridTest, ADoubleClickSelectsTheWordUnderTheMouseAndHighlightsIt) {
    const std::string line = kLines[3];
    const QFontMetricsF metrics(qel::host::fontFromDescription(view_->FontDescription()), view_->viewport());
    const double advance = metrics.horizontalAdvance(QLatin1Char('0'));
    QRect cell;
    view_->GetRectColumn(CSrcView::kColText, kRow, cell);
    // Every character of the line, clicked a little right of its left edge,
    // in its middle and a little left of its right edge.
    for (int column = 4; column < int(line.size()); ++column) {
        for (const double within : {0.2, 0.5, 0.8}) {
            const int x = int(std::floor(drawnX(column) + within * advance));
            SCOPED_TRACE("column " + std::to_string(column) + " at x " + std::to_string(x));
            QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {}, QPoint(x, cell.center().y()));
            std::string selected;
            ASSERT_TRUE(view_->Model().GetFindString(selected));
            EXPECT_EQ(selected, wordAt(line, column));
        }
    }

    // The second "counter" of the line: selected, and its highlight covers
    // the characters the font drew, to the pixel.
    const int second = int(line.rfind("counter"));
    const int x = int(drawnX(second + 3));
    QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {}, QPoint(x, cell.center().y()));
    std::string selected;
    ASSERT_TRUE(view_->Model().GetFindString(selected));
    EXPECT_EQ(selected, "counter");
    const auto [left, right] = highlightedSpan();
    EXPECT_NEAR(left, drawnX(second), 1.0);
    EXPECT_NEAR(right, drawnX(second + 7), 1.0);
    qel::host::test::saveScreenshot(*view_, "source-view-grid-second-counter.png");
}

TEST_F(SrcViewGridTest, ScrolledTextKeepsClicksOnTheCharacterDrawn) {
    const std::string line = kLines[3];
    view_->SetHScrollRange(256);
    view_->SetHScrollPos(6);
    ASSERT_EQ(view_->HScrollPosition(), 6);
    QRect cell;
    view_->GetRectColumn(CSrcView::kColText, kRow, cell);
    const QFontMetricsF metrics(qel::host::fontFromDescription(view_->FontDescription()), view_->viewport());
    const double advance = metrics.horizontalAdvance(QLatin1Char('0'));
    for (const char* word : {"counter", "7", "=", "counter;"}) {
        const std::string w = std::string(word) == "counter;" ? "counter" : word;
        const int column = std::string(word) == "counter;" ? int(line.rfind("counter")) : int(line.find(w));
        const int x = int(drawnX(column, 6) + 0.5 * advance);
        SCOPED_TRACE(word);
        QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {}, QPoint(x, cell.center().y()));
        std::string selected;
        ASSERT_TRUE(view_->Model().GetFindString(selected));
        EXPECT_EQ(selected, w);
        const auto [left, right] = highlightedSpan();
        EXPECT_NEAR(left, drawnX(column, 6), 1.0);
        EXPECT_NEAR(right, drawnX(column + int(w.size()), 6), 1.0);
    }
    qel::host::test::saveScreenshot(*view_, "source-view-grid-scrolled.png");
}

// A comment in another encoding before the code of line 20 of the example
// program: Latin-1 (one byte a letter, never UTF-8), UTF-8 (two and three
// bytes a character), Shift-JIS (Katakana "komento": lead bytes that never
// start UTF-8, one second byte an ASCII letter) and a UTF-8 character cut
// short by the end of its comment.
struct OtherEncoding {
    const char* name;
    const char* line;
    // Whether its bytes outside ASCII are whole UTF-8 characters, each drawn
    // in the first of its columns; otherwise each of them is a column drawn
    // as a replacement character.
    bool decodes;
    // A character of the comment: a double click on any of its columns
    // selects its bytes, all of them.
    const char* character;
    const char* screenshot;
};
constexpr OtherEncoding kOtherEncodings[] = {
    {"Latin-1", "    /* caf\xE9 */ total = total + counter;", false, "\xE9", "source-view-grid-latin-1.png"},
    {"UTF-8", "    /* caf\xC3\xA9 \xE2\x86\x92 */ total = total + counter;", true, "\xE2\x86\x92",
     "source-view-grid-utf-8.png"},
    {"Shift-JIS", "    /* \x83\x52\x83\x81\x83\x93\x83\x67 */ total = total + counter;", false, "\x93",
     "source-view-grid-shift-jis.png"},
    {"UTF-8 cut short", "    /* \xE2\x86 */ total = total + counter;", false, "\x86", "source-view-grid-utf-8-cut.png"},
};

bool outsideAscii(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// The line with each byte outside ASCII an "x": as many columns, all ASCII.
std::string inAscii(const std::string& line) {
    std::string ascii = line;
    for (char& c : ascii)
        if (outsideAscii(c)) c = 'x';
    return ascii;
}

TEST_F(SrcViewGridTest, EveryByteIsAColumnWhateverTheEncoding) {
    constexpr int kAsciiRow = 4;
    constexpr int kOtherRow = 5;
    const double width = advance();
    fakeCore().services[276] = 1;
    fakeCore().variables = {{"counter", {"int", "5"}}};
    int index = 0;
    for (const OtherEncoding& encoding : kOtherEncodings) {
        SCOPED_TRACE(encoding.name);
        const std::string line = encoding.line;
        const std::string ascii = inAscii(line);
        const auto path = folder_.path() / ("encoding" + std::to_string(index++) + ".c");
        {
            std::ofstream file(path, std::ios::binary);
            file << kLines[0] << '\n' << kLines[1] << '\n' << kLines[2] << '\n' << ascii << '\n' << line << '\n'
                 << kLines[5] << '\n';
        }
        fakeCore().fullPath = path.string();
        ASSERT_EQ(view_->ChgViewSource(path.string().c_str(), 1), 1);
        QRect cell;
        view_->GetRectColumn(CSrcView::kColText, kOtherRow, cell);
        const int y = cell.center().y();

        // The code after the comment stands where the ASCII line has it,
        // word by word from the middle of the first blank after the comment's
        // last byte outside ASCII.
        const int afterOther = int(std::find_if(line.rbegin(), line.rend(), outsideAscii).base() - line.begin());
        const int from = int(drawnX(ascii, int(line.find(' ', std::size_t(afterOther))), kOtherRow) + width / 2);
        const auto expected = inkRuns(kAsciiRow, from);
        const auto drawn = inkRuns(kOtherRow, from);
        EXPECT_EQ(drawn.size(), expected.size());
        for (std::size_t i = 0; i < std::min(drawn.size(), expected.size()); ++i) {
            EXPECT_NEAR(drawn[i].first, expected[i].first, 1) << "word " << i;
            EXPECT_NEAR(drawn[i].second, expected[i].second, 1) << "word " << i;
        }
        // Each character outside ASCII shows in its own first column.
        for (int column = 0; column < afterOther; ++column) {
            const auto byte = static_cast<unsigned char>(line[std::size_t(column)]);
            if (byte < 0x80 || (encoding.decodes && byte < 0xC0)) continue;
            const int left = int(std::ceil(drawnX(ascii, column, kOtherRow)));
            const auto ink = inkRuns(kOtherRow, left);
            ASSERT_FALSE(ink.empty()) << "column " << column;
            EXPECT_LT(ink.front().first, drawnX(ascii, column + 1, kOtherRow)) << "column " << column;
        }

        // A double click on the comment's character selects it whole and
        // highlights its columns.
        const std::string character = encoding.character;
        const int at = int(line.find(character));
        for (int column = at; column < at + int(character.size()); ++column) {
            SCOPED_TRACE("the character's column " + std::to_string(column));
            const int x = int(drawnX(ascii, column, kOtherRow) + 0.5 * width);
            QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {}, QPoint(x, y));
            std::string selected;
            ASSERT_TRUE(view_->Model().GetFindString(selected));
            EXPECT_EQ(selected, character);
            const auto [left, right] = highlightedSpan(kOtherRow);
            EXPECT_NEAR(left, drawnX(ascii, at, kOtherRow), 1.0);
            EXPECT_NEAR(right, drawnX(ascii, at + int(character.size()), kOtherRow), 1.0);
        }

        // A double click anywhere on the second "total" selects it and
        // highlights what is drawn.
        const int second = int(line.rfind("total"));
        for (int column = second; column < second + 5; ++column) {
            for (const double within : {0.2, 0.5, 0.8}) {
                const int x = int(std::floor(drawnX(ascii, column, kOtherRow) + within * width));
                SCOPED_TRACE("column " + std::to_string(column) + " at x " + std::to_string(x));
                QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {}, QPoint(x, y));
                std::string selected;
                ASSERT_TRUE(view_->Model().GetFindString(selected));
                EXPECT_EQ(selected, "total");
            }
        }
        const auto [left, right] = highlightedSpan(kOtherRow);
        EXPECT_NEAR(left, drawnX(ascii, second, kOtherRow), 1.0);
        EXPECT_NEAR(right, drawnX(ascii, second + 5, kOtherRow), 1.0);

        // The watch tip of the word the mouse rests on.
        const int counter = int(line.rfind("counter"));
        view_->PrintCwatch(QPoint(int(drawnX(ascii, counter + 6, kOtherRow) + 0.5 * width), y));
        EXPECT_EQ(view_->LastTip(), " (int) counter = 5 ");

        // Find goes on from the selection to "counter" and highlights it
        // where it is drawn.
        ASSERT_EQ(view_->Model().DoFindString("counter", 0, true), 1);
        EXPECT_EQ(view_->Model().selectionLine, kOtherRow);
        const auto [foundLeft, foundRight] = highlightedSpan(kOtherRow);
        EXPECT_NEAR(foundLeft, drawnX(ascii, counter, kOtherRow), 1.0);
        EXPECT_NEAR(foundRight, drawnX(ascii, counter + 7, kOtherRow), 1.0);
        qel::host::test::saveScreenshot(*view_, encoding.screenshot);
    }
}

}  // namespace
