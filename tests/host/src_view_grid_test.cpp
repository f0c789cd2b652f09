// Clicks in the source view land on the character drawn under the mouse:
// DejaVu Sans Mono at 9 points advances 7.22 pixels a character, so a view
// that counted whole pixels (or the font's average width) would drift one
// character every few words. The text of the example program, double-clicked
// at each character of a line; the word selected and the highlight drawn are
// compared with where the font itself puts the characters.
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/views/font_description.h"
#include "host/srcwin/src_view.h"
#include "tests/host/qt_application_fixture.h"
#include "tests/host/srcwin/fake_core_fixture.h"

#include <QFontMetricsF>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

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
    // pixels of the cell's top line that are not the background.
    std::pair<int, int> highlightedSpan() {
        QRect cell;
        view_->GetRectColumn(CSrcView::kColText, kRow, cell);
        const QImage image = view_->viewport()->grab().toImage();
        const QColor background = image.pixelColor(cell.right() - 1, cell.top());
        int first = -1;
        int last = -1;
        for (int x = cell.left(); x <= cell.right(); ++x) {
            if (image.pixelColor(x, cell.top()) == background) continue;
            if (first < 0) first = x;
            last = x;
        }
        return {first, last + 1};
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

}  // namespace
