// The C-watch tip over the real start-up, the shipped settings and
// qelvarsim with the example program: the mouse resting on `counter` in the
// program window, and on `counter` after bytes of other encodings in a
// source window, shows a tip just below the point with the type, the name
// and the value in the view's font; a move away, in the view or out of it,
// takes the tip away. The mouse moves through the window system, as a
// person's does.
#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/views/font_description.h"
#include "host/srcwin/prg_view.h"
#include "host/srcwin/src_view.h"
#include "tests/host/gui/simulator_desktop.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QtTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace qel::host::test {
namespace {

// What the evaluator prints for the example's `counter` holding 1234.
constexpr const char* kTipText = " (unsigned short) counter = 0x4D2 (1234) ";

// The windows on the screen besides the main window: a tip is one.
std::vector<QWidget*> shownTopLevelsBesides(const QWidget& main) {
    std::vector<QWidget*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget != &main && widget->isVisible()) shown.push_back(widget);
    return shown;
}

// The pixels with ink (clearly darker than the background) inside the
// rectangle, from the top-left of the ink: the shape of the text drawn
// there, wherever it was drawn.
std::vector<QPoint> ink(const QImage& image, QRect inside) {
    const int background = qGray(image.pixel(inside.right(), inside.center().y()));
    std::vector<QPoint> points;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (background - qGray(image.pixel(x, y)) > 96) points.emplace_back(x, y);
    QPoint origin(inside.right(), inside.bottom());
    for (const QPoint& p : points) origin = QPoint(std::min(origin.x(), p.x()), std::min(origin.y(), p.y()));
    for (QPoint& p : points) p -= origin;
    return points;
}

// The text as the font draws it, black on the background, in an image of
// the size.
QImage drawnText(const QString& text, const QFont& font, QSize size, QColor background) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(0, QFontMetrics(font).ascent(), text);
    return image;
}

}  // namespace

class CwatchTip : public QObject {
    Q_OBJECT

private:
    SimulatorDesktop desktop_{"qelvar-cwatch-tip-"};

private slots:
    void initTestCase() {
        if (!desktop_.buildProgram()) QSKIP("gcc -m32 is not usable here");
    }
    void init() { desktop_.begin(); }
    void cleanup() { desktop_.end(); }

    void theMouseRestingOnAWordShowsItsValueUntilItMovesAway_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("screenshot");
        // Empty: the example's own line in the program window.
        QTest::addRow("program window") << QByteArray() << QStringLiteral("cwatch-tip-program-window.png");
        QTest::addRow("after Latin-1 bytes") << QByteArray("/* caf\xE9 cr\xE8me */ counter = counter + 1;")
                                             << QStringLiteral("cwatch-tip-after-latin-1.png");
        QTest::addRow("after Shift-JIS bytes")
            << QByteArray("/* \x83\x52\x83\x81\x83\x93\x83\x67 */ counter = counter + 1;")
            << QStringLiteral("cwatch-tip-after-shift-jis.png");
    }
    void theMouseRestingOnAWordShowsItsValueUntilItMovesAway() {
        QFETCH(QByteArray, line);
        QFETCH(QString, screenshot);
        std::string why;
        auto startup = desktop_.started(why);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        const auto& core = coreFunctions();
        std::uint32_t counter = 0;
        QCOMPARE(core.LOAD_SymToVal(1, "counter", &counter), 1);
        QCOMPARE(core.IN1_Fill(counter, counter + 1, 1234, 2), 1);

        CSrcView* view = nullptr;
        if (line.isEmpty()) {
            QWidget* found = nullptr;
            QCOMPARE(vqbApp().QueryOpenWindow("CPrgView", 1, &found), 1);
            view = qobject_cast<CPrgView*>(found);
        } else {
            // A source file of lines around the one with the other encoding.
            const auto source = desktop_.root() / "encoded.c";
            std::ofstream(source, std::ios::binary) << "/* above */\n" << line.toStdString() << "\n/* below */\n";
            CSrcView::OpenSrcWin(source.string().c_str(), 1);
            view = CSrcView::Active();
        }
        QVERIFY(view);
        view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        QApplication::processEvents();

        // The first line naming `counter` as a word, and the middle of that word.
        auto& model = view->Model();
        const int top = std::max<int>(model.topLine(), 1);
        int number = 0;
        std::size_t column = std::string::npos;
        for (int l = top; l <= model.file().GetFileMaxLine() && column == std::string::npos; ++l) {
            column = model.file().GetLine(l).find("counter;");
            if (column == std::string::npos) column = model.file().GetLine(l).find("counter ");
            number = l;
        }
        QVERIFY(column != std::string::npos);
        QRect cell;
        QVERIFY(view->GetRectColumn(CSrcView::kColText, number - top + 1, cell));
        QVERIFY2(view->viewport()->rect().contains(cell.center()), "the line is not in sight");
        const qel::host::TextGrid grid = view->ScrolledGrid(CSrcView::kColText);
        const QPoint word(int(grid.xOf(int(column) + 3) + grid.advance / 2), cell.center().y());

        // The mouse comes to rest on the word.
        QTest::mouseMove(view->viewport(), word);
        QWidget* tip = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((tip = shownTopLevelsBesides(frame).size() == 1 ? shownTopLevelsBesides(frame).front()
                                                                                  : nullptr),
                                 10000);
        saveMainWindowWith(frame, *tip, screenshot);

        // Just below the point, clear of the word.
        const QPoint at = view->viewport()->mapToGlobal(word);
        QCOMPARE(tip->geometry().left(), at.x());
        QVERIFY2(tip->geometry().top() > at.y() + cell.height() / 2 && tip->geometry().top() < at.y() + 3 * cell.height(),
                 qPrintable(QStringLiteral("tip at %1, point at %2").arg(tip->geometry().top()).arg(at.y())));
        // The text in the view's font: the tip holds it, and its ink has
        // the shape the font gives that text.
        const QFont font = qel::host::fontFromDescription(view->FontDescription());
        const QString text = QString::fromLatin1(kTipText);
        const QFontMetrics metrics(font);
        QVERIFY(tip->width() >= metrics.horizontalAdvance(text) && tip->width() <= metrics.horizontalAdvance(text) + 10);
        QVERIFY(tip->height() >= metrics.height() && tip->height() <= metrics.height() + 10);
        const QImage shown = tip->grab().toImage();
        const QRect inside = shown.rect().adjusted(1, 1, -1, -1);
        const QColor background = shown.pixelColor(inside.right(), inside.center().y());
        QVERIFY(ink(shown, inside) == ink(drawnText(text, font, shown.size(), background), inside));

        // A move away in the view takes the tip away at once.
        QTest::mouseMove(view->viewport(), word + QPoint(0, 2 * cell.height()));
        QVERIFY(shownTopLevelsBesides(frame).empty());

        // Back on the word it shows again; a move out of the view, onto the
        // status bar, takes it away.
        QTest::mouseMove(view->viewport(), word);
        QTRY_COMPARE_WITH_TIMEOUT(shownTopLevelsBesides(frame).size(), std::size_t(1), 10000);
        QTest::mouseMove(frame.statusBar(), frame.statusBar()->rect().center());
        QVERIFY(shownTopLevelsBesides(frame).empty());
        QVERIFY2(desktop_.ui().callsOf(ui::UiCall::Kind::MessageBox).empty(), desktop_.messages().c_str());
        QCOMPARE(startup->ExitInstance(), 0);
    }
};

}  // namespace qel::host::test

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    qel::host::test::CwatchTip tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "cwatch_tip_test.moc"
