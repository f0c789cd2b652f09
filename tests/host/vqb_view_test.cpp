/*
 * Tests the column-list view and its tip window with real widgets, mouse events and painted
 * pixels. Small views derived from the real one create columns, count layouts and draw known
 * lines, so border dragging, font scaling, scrolling and the placing of characters can be measured
 * from outside. Drawing runs between SelectFont and ReleaseFont, and expected widths come from the
 * view's own character size, so they hold for whatever font is installed. Some tests also save
 * screenshots in a folder beside the binaries' one.
 */
#include "host/frame/controls/vqb_tip.h"
#include "host/frame/views/font_description.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "host/frame/views/vqb_view.h"
#include "host/frame/views/text_cells.h"
#include "qt_application_fixture.h"
#include "tests/support/screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace qel::host;
using qel::host::test::QtWidgetTest;

// A view like the source view: an address, a code and a text column, a
// header line drawn as 3-D cells and a few lines of text.
class SourceLikeView : public CVqbView {
public:
    // Widths are whole numbers of characters, and the base class has its character size by the
    // time this body runs. The ids 1 to 3 are those used for drawing and hit tests.
    SourceLikeView() {
        CreateColumn(1, 10 * GetcxChar());
        CreateColumn(2, 12 * GetcxChar());
        CreateColumn(3, 20 * GetcxChar());
    }
    int sizes = 0;
    // Counts layouts, so a test can tell one from none or several.
    void OnSize(unsigned, int, int) override { ++sizes; }

    void OnDraw(QPainter* painter) override {
        SelectFont(painter);
        painter->setBackground(Qt::white);
        Draw3DTextOut(1, painter, 0, "Address", 0, 0);
        Draw3DTextOut(2, painter, 0, "Code", 1, 1);
        Draw3DTextOut(3, painter, 0, "Source", 0, 2);
        const char* lines[][3] = {{"00001000", "mov r1,r2", "int main(void) {"},
                                  {"00001004", "add r1,#4", "    int total = 0;"},
                                  {"00001008", "jmp 1010", "    return total;"}};
        for (int i = 0; i < 3; ++i) {
            TextOutA(1, painter, i + 1, lines[i][0]);
            TextOutA(2, painter, i + 1, lines[i][1]);
            // This column follows the horizontal scroll position. The address and code columns are
            // drawn with the plain call.
            ScrollTextOut(3, painter, i + 1, lines[i][2]);
        }
        ReleaseFont(painter);
        DrawDragStartRect(painter);
    }
};

class VqbViewTest : public QtWidgetTest {};

TEST_F(VqbViewTest, BorderDragWithTheMouseKeepsThreePixels) {
    SourceLikeView view;
    view.resize(600, 200);
    view.show();
    QRect first;
    ASSERT_EQ(view.GetRectColumn(1, 0, first), 1);
    // QRect::right() is the last pixel inside the column, so the border starts one further on.
    const int border = first.right() + 1;
    const int y = view.GetcyChar() / 2;

    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(border, y));
    EXPECT_TRUE(view.IsBorderDragging());
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::SplitHCursor);
    // Would leave the first column one pixel wide. The width is held at 3, so the border can still
    // be seen and caught again.
    QTest::mouseMove(view.viewport(), QPoint(1, y));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(1, y));
    EXPECT_FALSE(view.IsBorderDragging());
    QRect narrowed;
    view.GetRectColumn(1, 0, narrowed);
    EXPECT_EQ(narrowed.width(), 3);
    QRect second;
    view.GetRectColumn(2, 0, second);
    // Columns are laid end to end, so the second starts where the narrowed first one ends.
    EXPECT_EQ(second.left(), 3);

    // Below the header line a press on the border drags nothing.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(3, view.GetcyChar() + 2));
    EXPECT_FALSE(view.IsBorderDragging());
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(3, view.GetcyChar() + 2));
    // The last column's border is not offered.
    QRect last;
    view.GetRectColumn(3, 0, last);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(last.right(), y));
    EXPECT_FALSE(view.IsBorderDragging());
}

TEST_F(VqbViewTest, FontChangeScalesColumnsAndLaysOut) {
    SourceLikeView view;
    view.resize(600, 200);
    const int before = view.Columns().find(3)->width;
    const int oldChar = view.GetcxChar();
    qel::FontDescription bigger = view.FontDescription();
    bigger.height = bigger.height * 2;
    const int sizes = view.sizes;
    view.SetFontDescription(bigger);
    // Without a real change of width the scaling check below would prove nothing.
    ASSERT_NE(view.GetcxChar(), oldChar);
    // Multiplied before dividing, in whole numbers: a 160 pixel column whose character grows from
    // 8 to 15 pixels becomes 160*15/8=300, still 20 characters.
    EXPECT_EQ(view.Columns().find(3)->width, before * view.GetcxChar() / oldChar);
    EXPECT_EQ(view.sizes, sizes + 1);
    // Other document events are ignored.
    view.OnUpdate(nullptr, 1201, nullptr);
    EXPECT_EQ(view.sizes, sizes + 1);
}

// One line of bytes in a text column, drawn as the source view draws it.
class OneLineView : public CVqbView {
public:
    OneLineView() { CreateColumn(1, 40 * GetcxChar()); }
    std::string line;
    void OnDraw(QPainter* painter) override {
        SelectFont(painter);
        painter->setBackground(Qt::white);
        // Clears the whole viewport to pure white, since the test takes every other colour for
        // ink.
        painter->fillRect(viewport()->rect(), Qt::white);
        painter->setPen(Qt::black);
        ScrollTextOut(1, painter, 1, line);
        ReleaseFont(painter);
    }
};

// Runs once per font face, with the face name as parameter.
class GlyphsInCells : public VqbViewTest, public ::testing::WithParamInterface<const char*> {};

// Every character of a line that holds bytes that do not decode (Latin-1
// letters, half of a Shift-JIS character) is drawn within its own cells:
// each cell drawn alone leaves ink only in the pixel columns of its cells,
// so none covers its neighbour.
TEST_P(GlyphsInCells, EveryCharacterInkStaysInItsCells) {
    const QString face = QString::fromLatin1(GetParam());
    // A substitute font would have other glyphs and make the measurement worthless, so a missing
    // face skips the test.
    if (!QFontDatabase::families().contains(face)) GTEST_SKIP() << GetParam() << " is not installed here";
    OneLineView view;
    qel::FontDescription font = view.FontDescription();
    // Cuts a name that is too long and still ends it with a zero.
    std::snprintf(font.faceName, sizeof font.faceName, "%s", GetParam());
    font.height = -12;  // 9 points on a 96-dpi screen
    view.SetFontDescription(font);
    view.resize(600, 80);
    view.show();
    // Read after the font is set, as the cell width depends on it.
    const TextGrid grid = view.ScrolledGrid(1);
    QStringList outside;
    // A hex escape goes on for as long as hex digits follow, so the letter after one here must not
    // be a to f. The j and the o end theirs.
    for (const std::string& line : {std::string("d\xe9j\xe0 vu"), std::string("/*\xe9\xe8\xe0*/"),
                                   std::string("x = \x95\x5c;"), std::string("\xff\xfe\x81\x40ok")}) {
        for (std::size_t at = 0; at < line.size();) {
            const TextCell cell = textCellAt(line, at);
            // The character stands alone at its own byte offset in a line of spaces of the same
            // length, so it is drawn where it stands in the full line.
            view.line.assign(line.size(), ' ');
            view.line.replace(at, std::size_t(cell.bytes), line, at, std::size_t(cell.bytes));
            view.viewport()->repaint();
            const QImage image = view.viewport()->grab().toImage();
            QRect row;
            view.GetRectColumn(1, 1, row);
            // Cell edges may fall inside a pixel, and a pixel partly covered counts as the cell's.
            // Edges at 21.6 and 28.8 allow ink in columns 21 to 28.
            const int first = int(std::floor(grid.xOf(int(at))));
            const int last = int(std::ceil(grid.xOf(int(at) + cell.bytes))) - 1;
            // Starts as an empty range. If no ink is found, as for a space, inkRight stays -1 and
            // the check below passes the cell.
            int inkLeft = image.width(), inkRight = -1;
            for (int y = row.top(); y <= row.bottom() && y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y) != QColor(Qt::white)) {
                        inkLeft = std::min(inkLeft, x);
                        inkRight = std::max(inkRight, x);
                    }
            if (inkRight >= 0 && (inkLeft < first || inkRight > last))
                outside << QStringLiteral("byte %1 of \"%2\": ink %3..%4, cell %5..%6")
                               .arg(at)
                               .arg(QString::fromLatin1(line.data(), qsizetype(line.size())))
                               .arg(inkLeft)
                               .arg(inkRight)
                               .arg(first)
                               .arg(last);
            // Steps by whole characters, so a two-byte one is not cut in half. The loop ends
            // because a cell covers at least one byte.
            at += std::size_t(cell.bytes);
        }
    }
    // The lines joined into one, for the picture and not for the measurement.
    view.line = "d\xe9j\xe0 vu /*\xe9\xe8\xe0*/ x = \x95\x5c;";
    view.viewport()->repaint();
    const auto folder = std::filesystem::path(QELVAR_BIN_DIR).parent_path() / "test-artifacts";
    std::filesystem::create_directories(folder);
    qel::test::saveScreenshot(view, folder / ("glyphs-in-cells-" + face.toStdString() + ".png"));
    // Checked after the loop and the screenshot, so one failure lists all the cells at fault and
    // the picture exists to look at.
    EXPECT_TRUE(outside.isEmpty()) << outside.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Faces, GlyphsInCells, ::testing::Values("DejaVu Sans Mono", "Noto Sans Mono"),
                         [](const auto& info) {
                             // gtest accepts letters, digits and underscores in these names, so
                             // "DejaVu Sans Mono" becomes DejaVuSansMono.
                             std::string name = info.param;
                             std::erase(name, ' ');
                             return name;
                         });

TEST_F(VqbViewTest, PointsInCellsAndHorizontalScrolling) {
    SourceLikeView view;
    view.resize(600, 200);
    view.show();
    int id = 0;
    EXPECT_EQ(view.PtInColumn(QPoint(5, view.GetcyChar() + 1), &id), 1);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(view.PtInColumn(QPoint(-5, 5), &id), 0);
    view.SetHScrollRange(10);
    view.SetHScrollPos(4);
    EXPECT_EQ(view.HScrollPosition(), 4);
    view.SetHScrollRange(2);  // the position follows a shrinking range
    EXPECT_EQ(view.HScrollPosition(), 2);
}

TEST_F(VqbViewTest, TipSizeAndPlace) {
    CVqbTip tip;
    QWidget owner;
    owner.resize(300, 200);
    owner.show();
    // Opening a tip before Create has no window to show and reports 0.
    EXPECT_EQ(tip.OpenWindow(&owner, QPoint(10, 10), QString("x"), nullptr), 0);
    ASSERT_EQ(tip.Create(&owner), 1);
    EXPECT_FALSE(tip.Window()->isVisible());
    tip.ShowWindow(CVqbTip::kHide);  // hiding a hidden tip only hides
    EXPECT_FALSE(tip.Window()->isVisible());

    QFont font = QApplication::font();
    // The tip is given this same font, so its expected size can be worked out here.
    const QFontMetrics metrics(font);
    ASSERT_EQ(tip.OpenWindow(&owner, QPoint(20, 30), QStringList{"total = 5", "0x00000005"},
                             &font),
              1);
    EXPECT_TRUE(tip.Window()->isVisible());
    // The tip stands 18 pixels below the point it is given, 30+18=48, which keeps it from covering
    // the text pointed at.
    EXPECT_EQ(tip.Window()->pos(), owner.mapToGlobal(QPoint(20, 48)));
    // Sized for the widest line, not the first, and for two line heights, with 5 pixels added each
    // way.
    EXPECT_EQ(tip.Window()->size(),
              QSize(metrics.horizontalAdvance("0x00000005") + 5, 2 * metrics.height() + 5));
    const QImage image = tip.Window()->grab().toImage();
    // Sampled near the bottom edge, below the text, to catch the background and not a letter.
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() - 2), QColor(255, 255, 192));

    tip.ShowWindow(CVqbTip::kHide);
    EXPECT_FALSE(tip.Window()->isVisible());
}

TEST_F(VqbViewTest, ChildFrameWithColumnViewAndTipScreenshot) {
    QMainWindow main;
    main.menuBar()->addMenu("&File");
    main.menuBar()->addMenu("&BasicWindows");
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(720, 420);

    class SourceFrame : public CVqbCoreWnd {
    public:
        SourceFrame() {
            m_strWndName = "SourceWindow";
            m_strTitle = "Source Window";
            m_DefaultButtons = {41300, 41301, 0, 41302};
            m_ButtonTexts = {{41300, "Go"}, {41301, "Step"}, {41302, "Break"}};
            // The count takes in the separator: four entries for three buttons.
            m_nDefaultButtonCount = 4;
        }
    };
    auto* frame = new SourceFrame;
    area->addSubWindow(frame);
    auto* view = new SourceLikeView;
    frame->SetView(view);
    ASSERT_EQ(frame->OnCreate(), 0);
    frame->setGeometry(10, 10, 620, 260);
    main.show();
    // Lets the window be laid out and shown first, since the tip's place is worked out from the
    // viewport's position on the screen.
    QApplication::processEvents();

    CVqbTip tip;
    ASSERT_EQ(tip.Create(view->viewport()), 1);
    QFont font = view->font();
    tip.OpenWindow(view->viewport(), QPoint(200, 2 * view->GetcyChar()),
                   QStringList{"total = 0", "int at 0x2000"}, &font);

    // The tip is a window of its own: painted over the main window's grab
    // where it stands.
    QPixmap shot = main.grab();
    QPainter painter(&shot);
    // The tip's position is in screen coordinates and is turned into those of the grabbed main
    // window.
    painter.drawPixmap(main.mapFromGlobal(tip.Window()->pos()), tip.Window()->grab());
    // Ends the painting before the picture is saved, so nothing is still being drawn into it.
    painter.end();
    const auto folder = std::filesystem::path(QELVAR_BIN_DIR).parent_path() / "test-artifacts";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(shot.save(QString::fromStdString((folder / "child-frame.png").string())));
}

}  // namespace
