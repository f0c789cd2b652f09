// The C-watch tip over the real start-up, the shipped settings and
// qelvarsim with the example program: the mouse resting on `counter` in the
// program window, and on `counter` after bytes of other encodings in a
// source window, shows a tip just below the point with the type, the name
// and the value in the view's font; a move away, in the view or out of it,
// takes the tip away. The mouse moves through the window system, as a
// person's does.
#include "host/frame/app/core_functions.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/views/font_description.h"
#include "host/srcwin/prg_view.h"
#include "host/srcwin/scr_wnd.h"
#include "host/srcwin/src_view.h"
#include "host/srcwin/src_wnd.h"
#include "platform/window/target_turn.h"
#include "tests/host/gui/simulator_desktop.h"
#include "tests/host/gui/simulator_gui_tests.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>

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

// The program window's view, scrolled to its top.
CSrcView* programView() {
    QWidget* found = nullptr;
    if (vqbApp().QueryOpenWindow("CPrgView", 1, &found) != 1) return nullptr;
    auto* view = qobject_cast<CPrgView*>(found);
    if (!view) return nullptr;
    view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    QApplication::processEvents();
    return view;
}

// The middle of the first `counter` in sight in the view's text, in
// viewport coordinates; (-1, -1) when none is in sight.
QPoint counterIn(CSrcView& view) {
    auto& model = view.Model();
    const int top = std::max<int>(model.topLine(), 1);
    for (int l = top; l <= model.file().GetFileMaxLine(); ++l) {
        const std::string text = model.file().GetLine(l);
        std::size_t column = text.find("counter;");
        if (column == std::string::npos) column = text.find("counter ");
        if (column == std::string::npos) continue;
        QRect cell;
        if (!view.GetRectColumn(CSrcView::kColText, l - top + 1, cell)) return {-1, -1};
        const qel::host::TextGrid grid = view.ScrolledGrid(CSrcView::kColText);
        const QPoint word(int(grid.xOf(int(column) + 3) + grid.advance / 2), cell.center().y());
        return view.viewport()->rect().contains(word) ? word : QPoint(-1, -1);
    }
    return {-1, -1};
}

// The tip on the screen, null when none shows.
QWidget* shownTip(const QWidget& main) {
    const auto shown = shownTopLevelsBesides(main);
    return shown.size() == 1 ? shown.front() : nullptr;
}

// Long enough for a resting mouse's tip to be due several times over.
constexpr int kTipDueMs = 2000;

}  // namespace

class CwatchTip : public QObject {
    Q_OBJECT

private:
    SimulatorDesktop desktop_{"qelvar-cwatch-tip-"};

    // The started desktop's program window and a `counter` in its sight.
    struct ProgramOnScreen {
        std::unique_ptr<DesktopStartup> startup;
        CSrcView* view = nullptr;
        QPoint word{-1, -1};
    };
    // With `tall`, the program window fills a main window tall enough for
    // every line of the example.
    void startOnProgram(ProgramOnScreen& on, bool tall = false) {
        std::string why;
        on.startup = desktop_.started(why);
        QVERIFY2(on.startup, why.c_str());
        CMainFrame& frame = *on.startup->frame();
        if (tall) frame.resize(1000, 1600);
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        on.view = programView();
        QVERIFY(on.view);
        if (tall) {
            if (auto* program = qobject_cast<CSrcWnd*>(frame.mdiArea()->activeSubWindow())) program->showMaximized();
            QTRY_VERIFY(on.view->GetLineMax() > 40);
        }
        on.word = counterIn(*on.view);
        QVERIFY2(on.word.x() >= 0, "no counter in sight");
    }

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

    // With the script window active, the mouse resting on `counter` in the
    // program window shows nothing; a click into the program window makes
    // it the active one, and the resting mouse then shows the tip.
    void theTipShowsOnlyInTheActiveWindow() {
        ProgramOnScreen on;
        startOnProgram(on);
        if (QTest::currentTestFailed()) return;
        CMainFrame& frame = *on.startup->frame();
        CSrcView* view = on.view;
        QVERIFY(frame.router().run(kCmdScriptWindow));
        QVERIFY(CScrWnd::Current());
        QTRY_VERIFY(frame.mdiArea()->activeSubWindow() == CScrWnd::Current());

        QTest::mouseMove(view->viewport(), on.word);
        QTest::qWait(kTipDueMs);
        QVERIFY2(!shownTip(frame), "a tip shows in a window that is not active");
        QVERIFY(frame.mdiArea()->activeSubWindow() == CScrWnd::Current());
        saveMainWindowWith(frame, frame, QStringLiteral("cwatch-tip-inactive-window.png"));

        // A click on another line of the program window makes it active:
        // on the text of the first row in sight, or of the second where the
        // word is on the first.
        QRect first, second;
        QVERIFY(view->GetRectColumn(CSrcView::kColText, 1, first));
        QVERIFY(view->GetRectColumn(CSrcView::kColText, 2, second));
        const QPoint elsewhere = first.contains(on.word) ? second.center() : first.center();
        QVERIFY(view->viewport()->rect().contains(elsewhere));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, elsewhere);
        QTRY_VERIFY(frame.mdiArea()->activeSubWindow() != CScrWnd::Current());
        QTest::mouseMove(view->viewport(), on.word + QPoint(1, 0));
        QTest::mouseMove(view->viewport(), on.word);
        QTRY_VERIFY_WITH_TIMEOUT(shownTip(frame), 10000);
        saveMainWindowWith(frame, *shownTip(frame), QStringLiteral("cwatch-tip-active-window.png"));
        QCOMPARE(on.startup->ExitInstance(), 0);
    }

    // The mouse resting on `counter`: memory written and a step taken from
    // the keyboard, the mouse not moving, show the tip again with the value
    // the target now holds.
    void theRestingTipFollowsTheTarget() {
        // Tall enough that every line of the program stays in sight
        // wherever it stops: the mouse keeps resting on the same word.
        ProgramOnScreen on;
        startOnProgram(on, true);
        if (QTest::currentTestFailed()) return;
        CMainFrame& frame = *on.startup->frame();
        CSrcView* view = on.view;
        const auto& core = coreFunctions();
        std::uint32_t counter = 0;
        QCOMPARE(core.LOAD_SymToVal(1, "counter", &counter), 1);
        QCOMPARE(core.IN1_Fill(counter, counter + 1, 1234, 2), 1);
        QTest::mouseMove(view->viewport(), on.word);
        QTRY_VERIFY_WITH_TIMEOUT(shownTip(frame), 10000);
        QCOMPARE(view->LastTip(), std::string(kTipText));

        // Memory written: the core's fill, as `fillbyte` runs it.
        QCOMPARE(core.IN1_Fill(counter, counter + 1, 5, 2), 1);
        QTRY_COMPARE_WITH_TIMEOUT(view->LastTip(), std::string(" (unsigned short) counter = 0x5 (5) "), 10000);
        QVERIFY(shownTip(frame));
        saveMainWindowWith(frame, *shownTip(frame), QStringLiteral("cwatch-tip-after-memory-written.png"));

        // Steps, the mouse not moving (the command a key bound to Step
        // runs), until the line that adds one to `counter` has run: each
        // ends in a tip at the mouse.
        QCOMPARE(core.IN1_Fill(counter, counter + 1, 7, 2), 1);
        QTRY_COMPARE_WITH_TIMEOUT(view->LastTip(), std::string(" (unsigned short) counter = 0x7 (7) "), 10000);
        const auto stillSeven = [view] { return view->LastTip().find("= 0x7 ") != std::string::npos; };
        for (int step = 0; step < 8 && stillSeven(); ++step) {
            QVERIFY(frame.router().run(kCmdStep));
            (void)QTest::qWaitFor([&] { return !stillSeven(); }, 3000);
        }
        QVERIFY2(view->LastTip() == " (unsigned short) counter = 0x8 (8) ", view->LastTip().c_str());
        QVERIFY(shownTip(frame));
        saveMainWindowWith(frame, *shownTip(frame), QStringLiteral("cwatch-tip-after-step.png"));
        QVERIFY2(desktop_.ui().callsOf(ui::UiCall::Kind::MessageBox).empty(), desktop_.messages().c_str());
        QCOMPARE(on.startup->ExitInstance(), 0);
    }

    // While target work is under way the resting mouse's tip is not
    // evaluated (it would read the target inside that work); once the work
    // has returned, the tip shows.
    void theTipWaitsForTargetWork() {
        ProgramOnScreen on;
        startOnProgram(on);
        if (QTest::currentTestFailed()) return;
        CMainFrame& frame = *on.startup->frame();
        CSrcView* view = on.view;
        {
            const qel::win::TargetTurn work;
            QTest::mouseMove(view->viewport(), on.word);
            QTest::qWait(kTipDueMs);
            QVERIFY2(!shownTip(frame), "the tip was evaluated inside target work");
            QVERIFY(view->LastTip().empty());
        }
        QTRY_VERIFY_WITH_TIMEOUT(shownTip(frame), 10000);
        QVERIFY(view->LastTip().find(") counter = ") != std::string::npos);
        saveMainWindowWith(frame, *shownTip(frame), QStringLiteral("cwatch-tip-after-target-work.png"));
        QCOMPARE(on.startup->ExitInstance(), 0);
    }
};

int runCwatchTipTests(int argc, char** argv) {
    CwatchTip tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "cwatch_tip_test.moc"
