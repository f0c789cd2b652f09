// The program window over the real start-up, qelvarsim and the example
// program built from a copy of its source: the person saves the source in
// an editor while another window is active, then clicks back into the
// program window. The window shows the file as it now is, line numbers,
// text and the program counter's line, and still does after a Step; a file
// that can no longer be read keeps the lines read before, and the window
// says so above them until the file is back. File > Load Module of the
// program once its C file is gone says so in one box.
#include "host/frame/app/core_functions.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/commands/prompt_port.h"
#include "host/frame/controls/colour_ref.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/views/font_description.h"
#include "host/srcwin/prg_view.h"
#include "host/srcwin/src_view.h"
#include "host/srcwin/src_wnd.h"
#include "tests/host/gui/simulator_desktop.h"
#include "tests/host/gui/simulator_gui_tests.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMdiArea>
#include <QMenuBar>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace qel::host::test {
namespace {

// The file dialog of a download, as the person answers it: the one file.
class AnswersFile final : public PromptPort {
public:
    explicit AnswersFile(std::string file) : file_(std::move(file)) {}
    std::optional<std::string> openFile(const FileDialogRequest&) override { return file_; }

private:
    std::string file_;
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The x of the rightmost pixel in the cell clearly darker than the cell's
// background (its lightest pixel: the text is dark on every light
// background a line is drawn on): where the text drawn there ends; -1
// where nothing is drawn.
int inkRight(const QImage& image, const QRect& cell) {
    const QRect inside = cell.adjusted(2, 2, -2, -2).intersected(image.rect());
    if (inside.isEmpty()) return -1;
    int background = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) background = std::max(background, qGray(image.pixel(x, y)));
    for (int x = inside.right(); x >= inside.left(); --x)
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            if (background - qGray(image.pixel(x, y)) > 96) return x;
    return -1;
}

// The paints of a widget, from the helper's making on.
class Paints : public QObject {
public:
    explicit Paints(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return QObject::eventFilter(watched, event);
    }
};

// The program window's view.
CSrcView* programWindowView() {
    QWidget* found = nullptr;
    if (vqbApp().QueryOpenWindow("CPrgView", 1, &found) != 1) return nullptr;
    return qobject_cast<CPrgView*>(found);
}

// The line the program counter is on; 0 without one.
int pcLine() {
    const auto& core = coreFunctions();
    std::uint32_t pc = 0;
    std::uint16_t line = 0;
    const char* file = nullptr;
    if (!core.IN1_Get_PC(&pc) || core.LOAD_AddrToLine(pc, &line, &file) != 1) return 0;
    return line;
}

// What the view draws now against the lines it should show: on each row in
// sight a line number, the line's text ending where its last character
// stands (or reaching the cell's edge when the line is longer than the
// cell), nothing on a blank line, and the program counter's line, when it
// is on one, in its colour (and, when wanted, in sight). Empty when all
// holds, else what did not.
std::string drawnAgainst(CSrcView& view, const std::vector<std::string>& lines, bool pcWanted = true) {
    auto& model = view.Model();
    if (model.displayMode() != qel::srcwin::kSourceMode) return "not in source mode";
    const QImage drawn = view.viewport()->grab().toImage();
    const qel::host::TextGrid grid = view.ScrolledGrid(CSrcView::kColText);
    const int pc = pcLine();
    std::string failures;
    bool pcInSight = false;
    for (int row = 1; row < int(view.GetLineMax()); ++row) {
        const int n = model.topLine() + row - 1;
        if (n < 1 || n > int(lines.size())) continue;
        QRect number, text;
        if (!view.GetRectColumn(CSrcView::kColLine, row, number) || !view.GetRectColumn(CSrcView::kColText, row, text))
            return "no line or text column";
        const std::string& line = lines[std::size_t(n - 1)];
        const std::string where = "line " + std::to_string(n) + ": ";
        if (inkRight(drawn, number) < 0) failures += where + "no line number\n";
        const auto last = line.find_last_not_of(' ');
        const int right = inkRight(drawn, text);
        if (last == std::string::npos) {
            if (right >= 0) failures += where + "text on a blank line\n";
        } else {
            const double from = grid.xOf(int(last)), to = grid.xOf(int(last) + 1) + 1;
            const bool clipped = from >= text.right() - 3;
            if (clipped ? right < text.right() - 3 - grid.advance : (right < from || right > to))
                failures += where + "text ends at x " + std::to_string(right) + ", its last character is at " +
                            std::to_string(int(from)) + " (\"" + line + "\")\n";
        }
        if (n == pc) {
            pcInSight = true;
            const QColor shown = drawn.pixelColor(text.right() - 2, text.center().y());
            if (shown != qel::host::colourFromRef(model.colors().m_BkColorPC))
                failures += where + "the program counter's line is not in its colour\n";
        }
    }
    if (pcWanted && pc != 0 && !pcInSight) failures += "the program counter's line " + std::to_string(pc) + " is not in sight\n";
    return failures;
}

// The case fails with what the view draws wrong.
#define VERIFY_DRAWN(view, lines)                           \
    do {                                                    \
        const std::string wrong = drawnAgainst(view, lines); \
        QVERIFY2(wrong.empty(), wrong.c_str());             \
    } while (false)

// The right end of the ink of the text column's header.
int headerInkRight(CSrcView& view) {
    QRect header;
    if (!view.GetRectColumn(CSrcView::kColText, 0, header)) return -1;
    return inkRight(view.viewport()->grab().toImage(), header);
}

}  // namespace

class SourceChangedOnDisk : public QObject {
    Q_OBJECT

private:
    SimulatorDesktop desktop_{"qelvar-source-on-disk-"};
    std::string original_;

    // The desktop started on the program window showing the program's
    // source, then the script window made the active one.
    struct Scene {
        std::unique_ptr<DesktopStartup> startup;
        CSrcView* view = nullptr;
        QMdiSubWindow* program = nullptr;
    };
    void startAway(Scene& scene) {
        std::string why;
        scene.startup = desktop_.started(why);
        QVERIFY2(scene.startup, why.c_str());
        CMainFrame& frame = *scene.startup->frame();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        scene.view = programWindowView();
        QVERIFY(scene.view);
        for (QWidget* up = scene.view; up && !scene.program; up = up->parentWidget())
            scene.program = qobject_cast<CSrcWnd*>(up);
        QVERIFY(scene.program);
        QCOMPARE(scene.view->Model().file().GetFilePath(), std::filesystem::canonical(desktop_.source()).string());
        VERIFY_DRAWN(*scene.view, linesOf(original_));
        goAway(scene);
    }

    // Another window made the active one.
    static void goAway(Scene& scene) {
        CMainFrame& frame = *scene.startup->frame();
        QVERIFY(frame.router().run(kCmdScriptWindow));
        QTRY_VERIFY(frame.mdiArea()->activeSubWindow() != scene.program);
    }

    // A click on the first line number of the program window, as the
    // person comes back to it (one on the text would mark a place there).
    static void clickBackInto(Scene& scene) {
        QRect cell;
        QVERIFY(scene.view->GetRectColumn(CSrcView::kColLine, 1, cell));
        QTest::mouseClick(scene.view->viewport(), Qt::LeftButton, {}, cell.center());
        QTRY_VERIFY(scene.startup->frame()->mdiArea()->activeSubWindow() == scene.program);
        QTRY_VERIFY(scene.view->hasFocus());
    }


private slots:
    void initTestCase() {
        if (!desktop_.buildProgram(true)) QSKIP("gcc -m32 is not usable here");
        original_ = contentsOf(desktop_.source());
    }
    void init() {
        std::filesystem::remove_all(desktop_.source());
        std::ofstream(desktop_.source(), std::ios::binary) << original_;
        desktop_.begin();
    }
    void cleanup() { desktop_.end(); }

    void theNewTextShowsAtTheNextFocus_data() {
        QTest::addColumn<int>("rewritten");
        QTest::addColumn<QString>("screenshot");
        // 0: one comment line appended, as the person first saw it.
        QTest::addRow("a comment line appended") << 0 << QStringLiteral("source-on-disk-appended.png");
        // A line in sight, inside the block the compiler leaves out.
        QTest::addRow("a line in sight rewritten") << 24 << QStringLiteral("source-on-disk-rewritten.png");
    }
    void theNewTextShowsAtTheNextFocus() {
        QFETCH(int, rewritten);
        QFETCH(QString, screenshot);
        Scene scene;
        startAway(scene);
        if (QTest::currentTestFailed()) return;
        CSrcView& view = *scene.view;
        CMainFrame& frame = *scene.startup->frame();

        std::vector<std::string> lines = linesOf(original_);
        if (rewritten == 0) lines.push_back("/* saved again in an editor */");
        else lines[std::size_t(rewritten - 1)] = "{   /* rewritten in an editor */";
        std::string saved;
        for (const auto& line : lines) saved += line + "\n";
        std::ofstream(desktop_.source(), std::ios::binary | std::ios::trunc) << saved;

        clickBackInto(scene);
        QCOMPARE(view.Model().file().GetFileMaxLine(), std::int32_t(lines.size()));
        VERIFY_DRAWN(view, lines);
        QVERIFY(view.Model().Unreadable().empty());
        saveMainWindowWith(frame, frame, screenshot);

        // A Step moves the program counter's line; the lines stay.
        const int before = pcLine();
        QVERIFY(frame.router().run(kCmdStep));
        QTRY_VERIFY(pcLine() != before && pcLine() != 0);
        QTRY_VERIFY2(drawnAgainst(view, lines).empty(), drawnAgainst(view, lines).c_str());

        // The end of the file: the appended line is drawn too.
        QTest::keyClick(view.viewport(), Qt::Key_End);
        QTRY_VERIFY(view.Model().topLine() + view.GetLineMax() - 2 >= std::int32_t(lines.size()));
        const std::string end = drawnAgainst(view, lines, false);
        QVERIFY2(end.empty(), end.c_str());
        // The one box: the step's warning that the source is newer than the
        // program, which the person answers by going on.
        for (const auto& box : desktop_.ui().callsOf(ui::UiCall::Kind::MessageBox))
            QVERIFY2(box.text.rfind("The target program is not updated.", 0) == 0, box.text.c_str());
        QCOMPARE(scene.startup->ExitInstance(), 0);
    }

    void aFileThatCannotBeReadIsSaidSo_data() {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("why");
        QTest::addRow("removed") << false << QStringLiteral("No such file or directory");
        QTest::addRow("a folder in its place") << true << QStringLiteral("a folder, not a file");
    }
    void aFileThatCannotBeReadIsSaidSo() {
        QFETCH(bool, folder);
        QFETCH(QString, why);
        Scene scene;
        startAway(scene);
        if (QTest::currentTestFailed()) return;
        CSrcView& view = *scene.view;
        CMainFrame& frame = *scene.startup->frame();
        const int headerBefore = headerInkRight(view);
        QVERIFY(headerBefore > 0);

        std::filesystem::remove(desktop_.source());
        if (folder) std::filesystem::create_directory(desktop_.source());
        clickBackInto(scene);
        // The lines read before stay, and the header says why they are not new.
        const std::string said = "first_program.c can't be read: " + why.toStdString();
        QCOMPARE(view.Model().Unreadable(), said);
        VERIFY_DRAWN(view, linesOf(original_));
        QRect header;
        QVERIFY(view.GetRectColumn(CSrcView::kColText, 0, header));
        const QFontMetrics metrics(qel::host::fontFromDescription(view.FontDescription()));
        const int sayingEnds = std::min(header.left() + metrics.horizontalAdvance(QString::fromStdString(said)),
                                        header.right() - 3);
        const int headerNow = headerInkRight(view);
        QVERIFY2(headerNow > headerBefore + metrics.horizontalAdvance(QStringLiteral("Source")) &&
                     headerNow >= sayingEnds - 2 * metrics.horizontalAdvance(QLatin1Char('W')),
                 qPrintable(QStringLiteral("header ink ends at %1, was %2, the saying ends near %3")
                                .arg(headerNow)
                                .arg(headerBefore)
                                .arg(sayingEnds)));
        saveMainWindowWith(frame, frame, QString::fromLatin1(folder ? "source-on-disk-a-folder.png" : "source-on-disk-removed.png"));

        // The file back: at the next focus the saying goes.
        std::filesystem::remove(desktop_.source());
        std::ofstream(desktop_.source(), std::ios::binary) << original_;
        goAway(scene);
        clickBackInto(scene);
        QVERIFY(view.Model().Unreadable().empty());
        QCOMPARE(headerInkRight(view), headerBefore);
        VERIFY_DRAWN(view, linesOf(original_));
        QVERIFY2(desktop_.ui().callsOf(ui::UiCall::Kind::MessageBox).empty(), desktop_.messages().c_str());
        QCOMPARE(scene.startup->ExitInstance(), 0);
    }

    // File > Load Module of the program once its C file is gone: the load
    // says so in one box, whichever windows show its lines.
    void aLoadWhoseSourceIsGoneSaysSoOnce_data() {
        QTest::addColumn<bool>("sourceWindow");
        QTest::addRow("the program window") << false;
        QTest::addRow("the program window and a source window") << true;
    }
    void aLoadWhoseSourceIsGoneSaysSoOnce() {
        QFETCH(bool, sourceWindow);
        Scene scene;
        startAway(scene);
        if (QTest::currentTestFailed()) return;
        CMainFrame& frame = *scene.startup->frame();
        if (sourceWindow) {
            QVERIFY(frame.router().run(kCmdNewSourceWindow));
            QTRY_COMPARE(frame.mdiArea()->findChildren<CSrcView*>().size(), qsizetype(2));
        }
        std::filesystem::remove(desktop_.source());
        frame.setPromptPort(std::make_shared<AnswersFile>(desktop_.program().string()));
        QAction* load = menuBarItem(*frame.menuBar(), QStringLiteral("&File"), QStringLiteral("&Load Module..."));
        QVERIFY(load);
        QTRY_VERIFY(load->isEnabled());
        // What the load leaves for the event loop is done once every window
        // that shows the program's lines has drawn them again.
        QApplication::sendPostedEvents();
        std::vector<std::unique_ptr<Paints>> drawn;
        for (CSrcView* view : frame.mdiArea()->findChildren<CSrcView*>())
            drawn.push_back(std::make_unique<Paints>(*view->viewport()));
        load->trigger();
        QTRY_VERIFY2(std::all_of(drawn.begin(), drawn.end(), [](const auto& paints) { return paints->count > 0; }),
                     "a window that shows the program's lines never drew them after the load");
        QApplication::sendPostedEvents();
        saveMainWindowWith(frame, frame, QStringLiteral("source-gone-load-%1.png").arg(int(sourceWindow)));
        std::vector<std::string> sourceGone;
        for (const auto& box : desktop_.ui().callsOf(ui::UiCall::Kind::MessageBox))
            if (box.text.find("Can't find source file (first_program.c).") != std::string::npos)
                sourceGone.push_back(box.text);
        QVERIFY2(sourceGone.size() == 1, desktop_.messages().c_str());
        QCOMPARE(QString::fromStdString(sourceGone.front()).trimmed(),
                 QStringLiteral("ERROR 401: Can't find source file (first_program.c)."));
        // Loaded all the same.
        std::uint32_t counter = 0;
        QCOMPARE(coreFunctions().LOAD_SymToVal(1, "counter", &counter), 1);
        QCOMPARE(scene.startup->ExitInstance(), 0);
    }
};

int runSourceChangedOnDiskTests(int argc, char** argv) {
    SourceChangedOnDisk tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "source_changed_on_disk_test.moc"
