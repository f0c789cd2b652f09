// A macro program that loops over commands of the script window (a long
// listing, a run and a stop of the target), started from the script window
// of the real start-up over the shipped settings and qelvarsim. Each line it
// runs shows a "Running..." box of its own over the one of the typed
// command that started the program. The person ends either box (its STOP,
// Escape, the title bar's close): the line ends and so does the program,
// within a second, and the window takes commands again. The desktop closed
// over the program with the real boxes: after OK to the exit question the
// desktop ends with status 0, and no box of the program's cancelled line
// waits for the person.
#include "host/frame/app/desktop_startup.h"
#include "host/frame/app/held_close.h"
#include "host/frame/app/qt_ui_services.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/srcwin/scr_wnd.h"
#include "host/srcwin/script_console.h"
#include "host/srcwin/script_window_model.h"
#include "host/srcwin/stop_dlg.h"
#include "platform/system/temporary_files.h"
#include "platform/ui/recording_ui_services.h"
#include "support/module_builder.h"
#include "support/service_program.h"
#include "tests/host/gui/close_test_stand_ins.h"
#include "tests/host/gui/desktop_over_simulator.h"
#include "tests/host/gui/script_line.h"
#include "tests/support/case_folder.h"
#include "tests/support/screenshot.h"
#include "tests/support/sim_process.h"

#include "host/frame/app/counting_application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace qel::host::test {
namespace {

namespace m = qel::test::macro;

constexpr const char* kExitQuestion = "Do you really want to exit?";
constexpr const char* kListing = "db 0,ffffff";
// How long the program may take to end once its box was closed.
constexpr auto kStopWithin = std::chrono::seconds(1);
// A program still running by then is ended by closing the desktop (nothing
// else ends it), so that the case fails instead of hanging.
constexpr auto kGiveUpAfter = std::chrono::seconds(10);

// For ever: a long listing, a run of the target, its stop.
void writeCommandLoop(const std::filesystem::path& file) {
    m::ServiceProgram program({}, false);
    program.code.mark("again");
    program.append({{m::SYSCOM, 0, {std::string(kListing)}},
                    {m::SYSCOM, 0, {std::string("g")}},
                    {m::SYSCOM, 0, {std::string("stop")}}},
                   0);
    program.code.jumpTo(m::JMP, "again");
    program.finish();
    m::ModuleBuilder builder;
    builder.loadAddress(program.code.origin()).image(program.code.bytes());
    const m::Bytes module = builder.build();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(module.data()), std::streamsize(module.size()));
}

// Which box the person ends, and how.
enum class Box { Lines, Programs };
enum class Close { WindowSystem, StopButton, Escape };

void closeBox(CStopDlg& box, Close how) {
    switch (how) {
        // As a window manager delivers the title bar's close.
        case Close::WindowSystem: box.windowHandle()->close(); break;
        case Close::StopButton: box.StopButton()->click(); break;
        case Close::Escape: QTest::keyClick(&box, Qt::Key_Escape); break;
    }
}

// The box of the line the program runs now: the one over the typed
// command's, while the listing runs.
CStopDlg* linesBox(CScrWnd& window) {
    for (CStopDlg* box : window.findChildren<CStopDlg*>())
        if (box != window.StopDialog() && box->isVisible()) return box;
    return nullptr;
}

// The lines of a file that are `line`.
std::size_t linesOf(const std::filesystem::path& file, const std::string& line) {
    std::ifstream in(file);
    std::size_t count = 0;
    for (std::string read; std::getline(in, read);) count += read == line;
    return count;
}

// The main window with the boxes drawn over it where they show.
void saveWithBoxes(CMainFrame& frame, CScrWnd& window, const char* name) {
    QImage picture = frame.grab().toImage();
    {
        QPainter painter(&picture);
        for (CStopDlg* box : {window.StopDialog(), linesBox(window)})
            if (box) painter.drawPixmap(box->frameGeometry().topLeft() - frame.frameGeometry().topLeft(), box->grab());
    }
    if (!qel::test::screenshotFilesWritten()) return;
    std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
    picture.save(QStringLiteral(QEL_TEST_ARTIFACTS "/%1").arg(QString::fromLatin1(name)));
}

}  // namespace

class MacroStop : public QObject {
    Q_OBJECT

private:
    ::qel::test::CaseFolder root_{"qelvar-macro-stop-"};
    std::filesystem::path program_;
    std::optional<qel::test::SimProcess> sim_;
    std::shared_ptr<ui::RecordingUiServices> ui_;
    int run_ = 0;

    std::filesystem::path settings() const { return root_.path() / ("desktop-run-" + std::to_string(run_)); }
    std::filesystem::path macros() const { return root_.path() / "macros"; }

    std::string messages() const {
        std::string text;
        for (const auto& call : ui_->callsOf(ui::UiCall::Kind::MessageBox)) text += call.text + "\n";
        return text;
    }

    // The desktop over a fresh simulator with the script window open and
    // the program loaded as the command "goloop"; null with `why`.
    std::unique_ptr<DesktopStartup> started(CScrWnd*& window, std::string& why) {
        if (!startSimulatorWithSettings(sim_, settings(), why)) return nullptr;
        auto startup = std::make_unique<DesktopStartup>(vqbApp(), QELVAR_BIN_DIR "/qelvar",
                                                        desktopRunArguments(settings(), program_));
        if (startup->InitInstance() != 1) {
            why = messages() + startup->steps().failureReason();
            return nullptr;
        }
        window = startup->frame()->router().run(kCmdScriptWindow) ? CScrWnd::Current() : nullptr;
        if (!window) {
            why = "no script window";
            return nullptr;
        }
        enter(*window, ("macropath " + macros().string()).c_str());
        enter(*window, "macro goloop");
        return startup;
    }

    // The application's event loop, first running `first`; its status.
    static int runEventLoop(const std::function<void()>& first) {
        return runBoundedLoop(std::chrono::minutes(1),
                              std::string(QTest::currentTestFunction()) + "'s macro program and its stop", kNeverEnded,
                              first);
    }

private slots:
    void initTestCase() {
        program_ = root_.path() / "first_program.elf";
        if (!buildExampleProgram(program_)) QSKIP("gcc -m32 is not usable here");
        std::filesystem::create_directories(macros());
        writeCommandLoop(macros() / "goloop.p");
    }

    void init() {
        ++run_;
        useOwnUserFolders(root_.path());
        vqbApp().Reset();
        runStateCache().reset();
        ui_ = std::make_shared<ui::RecordingUiServices>();
        ui::installUiServices(ui_);
    }

    void cleanup() {
        sim_.reset();
        vqbApp().Reset();
        ui::installUiServices(nullptr);
    }

    void aClosedBoxStopsTheProgram_data() {
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("how");
        QTest::newRow("the line's box, STOP") << int(Box::Lines) << int(Close::StopButton);
        QTest::newRow("the line's box, Escape") << int(Box::Lines) << int(Close::Escape);
        QTest::newRow("the line's box, window system") << int(Box::Lines) << int(Close::WindowSystem);
        QTest::newRow("the program's box, STOP") << int(Box::Programs) << int(Close::StopButton);
    }
    void aClosedBoxStopsTheProgram() {
        QFETCH(int, box);
        QFETCH(int, how);
        CScrWnd* window = nullptr;
        std::string why;
        auto startup = started(window, why);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        const ScriptConsole& console = window->Model().console();

        // The window's output, kept whole by its log.
        const auto log = settings() / "stopped.log";
        enter(*window, ("logon " + log.string()).c_str());
        // Closed while the program's listing runs.
        bool closed = false;
        bool gaveUp = false;
        QPoint linesAt, programsAt;
        QElapsedTimer sinceStart;
        QElapsedTimer sinceClose;
        std::optional<std::chrono::milliseconds> stoppedAfter;
        QTimer whileItRuns;
        QObject::connect(&whileItRuns, &QTimer::timeout, [&] {
            if (sinceStart.hasExpired(std::chrono::milliseconds(kGiveUpAfter).count())) {
                whileItRuns.stop();
                gaveUp = true;
                frame.QWidget::windowHandle()->close();
                return;
            }
            CStopDlg* line = linesBox(*window);
            CStopDlg* program = window->StopDialog();
            if (closed || !line || !program) return;
            linesAt = line->frameGeometry().topLeft();
            programsAt = program->frameGeometry().topLeft();
            if (Close(how) == Close::WindowSystem && Box(box) == Box::Lines)
                saveWithBoxes(frame, *window, "macro-stop-boxes.png");
            closeBox(Box(box) == Box::Lines ? *line : *program, Close(how));
            closed = true;
            sinceClose.start();
        });
        const int status = runEventLoop([&] {
            sinceStart.start();
            whileItRuns.start(20);
            enter(*window, "goloop");
            if (closed) stoppedAfter = std::chrono::milliseconds(sinceClose.elapsed());
            whileItRuns.stop();
            QApplication::exit(0);
        });

        QCOMPARE(status, 0);
        QVERIFY(closed);
        QVERIFY2(!gaveUp, qPrintable(QStringLiteral("the program went on after its box was closed: %1 runs of the target")
                                         .arg(linesOf(log, ">g"))));
        QVERIFY(stoppedAfter);
        QVERIFY2(*stoppedAfter < kStopWithin, qPrintable(QString::number(stoppedAfter->count()) + " ms"));
        // The two boxes share the script window's corner.
        QCOMPARE(linesAt, programsAt);
        QVERIFY(window->findChildren<CStopDlg*>().isEmpty());
        QVERIFY(frame.isEnabled());
        QVERIFY(!console.busy());
        QCOMPARE(linesOf(log, ">g"), std::size_t(0));
        // The window takes commands again.
        enter(*window, "echo \"after the stop\"");
        QCOMPARE(linesOf(log, "after the stop"), std::size_t(1));
        QCOMPARE(startup->ExitInstance(), 0);
    }

    // The main window closed by the window system while the program lists:
    // the person answers the exit question, and the desktop ends with
    // status 0; the cancel of the program's listing shows in the script
    // window, no box of it waits.
    void aHeldCloseOverTheProgramEndsWithoutABox() {
        CScrWnd* window = nullptr;
        std::string why;
        auto startup = started(window, why);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        ui::installUiServices(std::make_shared<QtUiServices>());
        helpers::Person person;
        person.answers(kExitQuestion, std::chrono::milliseconds(0));
        // Any other box is answered too, after its picture, so that the
        // case ends and names it.
        person.answers("", std::chrono::milliseconds(300), "macro-held-close-box.png");

        // The window's output to the end, kept by its log.
        const auto log = settings() / "held.log";
        enter(*window, ("logon " + log.string()).c_str());
        bool heldWhenClosed = false;
        bool closed = false;
        QTimer whileItRuns;
        QObject::connect(&whileItRuns, &QTimer::timeout, [&] {
            if (closed || !linesBox(*window)) return;
            closed = true;
            frame.QWidget::windowHandle()->close();
            heldWhenClosed = closeHeld();
        });
        const int status = runEventLoop([&] {
            whileItRuns.start(20);
            enter(*window, "goloop");
        });

        QVERIFY2(status == 0, person.report().c_str());
        QVERIFY(heldWhenClosed);
        QVERIFY(!frame.isVisible());
        QVERIFY2(person.shown().size() == 1 && person.first(kExitQuestion), person.report().c_str());
        std::ifstream file(log);
        std::stringstream output;
        output << file.rdbuf();
        QVERIFY2(output.str().find("ERROR 6800") != std::string::npos, output.str().c_str());
        QCOMPARE(startup->ExitInstance(), 0);
    }
};

}  // namespace qel::host::test

int main(int argc, char** argv) {
    qel::host::CountingApplication application(argc, argv);
    qel::host::test::MacroStop tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "macro_stop_test.moc"
