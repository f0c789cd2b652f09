// A program download over a slow link, on the real desktop with its real
// boxes: qelvarsim stopped and continued in turns while `l` in the script
// window, or the start-up, sends a program of 24 segments of 128 KB. The
// "Loading program" box shows the real progress, its Cancel ends the
// download with 16203 within a second, and a close of the desktop during
// the download asks its question at once and, answered OK, ends the
// download and the desktop (status 0) within a second.
#include "host/frame/app/held_close.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/srcwin/scr_wnd.h"
#include "host/srcwin/script_console.h"
#include "host/srcwin/script_window_model.h"
#include "tests/host/gui/close_test_stand_ins.h"
#include "tests/host/gui/desktop_over_simulator.h"
#include "tests/host/gui/many_segments.h"
#include "tests/host/gui/script_line.h"
#include "tests/host/gui/simulator_desktop.h"
#include "tests/host/gui/simulator_gui_tests.h"
#include "tests/support/screenshot.h"
#include "tests/support/slowed_process.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace qel::host::test {
namespace {

constexpr const char* kExitQuestion = "Do you really want to exit?";
// How quickly the desktop must answer the person.
constexpr qint64 kResponseMs = 1000;
// Far beyond any answer to the person, far below the whole download.
constexpr qint64 kSafetyMs = 10000;

// The bar's value as drawn (-1 before it was ever set).
int barShows(QProgressDialog& box) {
    auto* bar = box.findChild<QProgressBar*>();
    return bar ? bar->value() : -1;
}

void picture(QWidget& window, const char* name) {
    std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
    qel::test::saveScreenshot(window, std::filesystem::path(QEL_TEST_ARTIFACTS) / name);
}

}  // namespace

class DownloadProgress : public QObject {
    Q_OBJECT

private:
    SimulatorDesktop desktop_{"qelvar-download-progress-"};
    std::filesystem::path many_;

private slots:
    void initTestCase() {
        many_ = desktop_.root() / "many" / "many.elf";
        if (!desktop_.buildProgram() || !buildManySegments(many_)) QSKIP("gcc -m32 is not usable here");
    }
    void init() { desktop_.begin(SimulatorDesktop::Boxes::Shown); }
    void cleanup() { desktop_.end(); }

    // `l` in the script window; once the box shows some progress, the
    // person presses Cancel, or closes the desktop through the window
    // system and answers the question with OK.
    void thePersonIsHeardDuringTheDownload_data() {
        QTest::addColumn<bool>("close");
        QTest::newRow("Cancel on the box") << false;
        QTest::newRow("a close of the desktop, held below the command") << true;
    }
    void thePersonIsHeardDuringTheDownload() {
        QFETCH(bool, close);
        std::string why;
        auto startup = desktop_.unstarted(desktop_.program(), why);
        QVERIFY2(startup, why.c_str());
        QVERIFY2(startup->InitInstance() == 1, startup->steps().failureReason().c_str());
        CMainFrame& frame = *startup->frame();
        // The program of the start-up's load, named in the title.
        const QString loadedFirst = QString::fromStdString(desktop_.program().filename().string());
        QVERIFY2(frame.windowTitle().contains(loadedFirst), qPrintable(frame.windowTitle()));
        QVERIFY(frame.router().run(kCmdScriptWindow));
        CScrWnd* window = CScrWnd::Current();
        QVERIFY(window);
        helpers::Person person;
        person.answers(kExitQuestion, std::chrono::milliseconds(0));

        int barAtAction = -1;
        bool acted = false;
        QElapsedTimer sinceAction;
        QTimer whileItLoads;
        QObject::connect(&whileItLoads, &QTimer::timeout, [&] {
            QProgressDialog* box = loadingBox();
            if (acted || !box || barShows(*box) <= 0) return;
            acted = true;
            barAtAction = barShows(*box);
            picture(*box, close ? "download-progress-close.png" : "download-progress-cancel.png");
            sinceAction.start();
            if (close) {
                frame.QWidget::windowHandle()->close();
            } else {
                auto* cancel = box->findChild<QPushButton*>();
                QVERIFY(cancel);
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
        });
        qint64 commandReturnedAfter = -1;
        std::optional<qel::test::SlowedProcess> slowed;
        const int status = runEventLoop([&] {
            slowed.emplace(desktop_.simulatorPid(), kSlowedRunning, kSlowedStopped);
            whileItLoads.start(10);
            enter(*window, "l " + many_.string());
            if (acted) commandReturnedAfter = sinceAction.elapsed();
            slowed.reset();
            whileItLoads.stop();
            if (!close) QApplication::exit(0);
        });
        slowed.reset();

        QVERIFY2(acted, "the box never showed progress");
        QVERIFY2(barAtAction > 0 && barAtAction < 100, std::to_string(barAtAction).c_str());
        QVERIFY2(commandReturnedAfter >= 0 && commandReturnedAfter < kResponseMs,
                 std::to_string(commandReturnedAfter).c_str());
        QCOMPARE(status, 0);
        if (close) {
            const helpers::Person::Shown* question = person.first(kExitQuestion);
            QVERIFY2(question && question->answered, person.report().c_str());
            QVERIFY(!frame.isVisible());
        } else {
            bool stopped = false;
            for (const std::string& line : window->Model().console().lines())
                stopped = stopped || line.find("ERROR 16203") != std::string::npos;
            QVERIFY2(stopped, "no ERROR 16203 in the script window");
            QVERIFY(frame.isEnabled());
            // The cancelled load left no program: the title names none, not
            // the one loaded before.
            QCOMPARE(frame.windowTitle(), QString::fromStdString(vqbApp().ApplicationName()));
        }
        QCOMPARE(startup->ExitInstance(), 0);
    }

    // The start-up's download of the program named by -LOAD: once its box
    // shows progress, the person presses Cancel on it or Escape. The
    // download ends (its stop is reported) and the start-up returns, the
    // box gone, well before the download could have run to its end.
    void cancelOrEscapeEndsTheStartupsDownload_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape") << true;
    }
    void cancelOrEscapeEndsTheStartupsDownload() {
        QFETCH(bool, escape);
        std::string why;
        auto startup = desktop_.unstarted(many_, why);
        QVERIFY2(startup, why.c_str());
        helpers::Person person;
        // The stopped download is reported in a box, which the person reads.
        person.answers("ERROR 16203: STOP execution.", std::chrono::milliseconds(0));
        bool acted = false;
        bool enabledAtAction = false;
        QElapsedTimer sinceAction;
        QTimer whileItLoads;
        QObject::connect(&whileItLoads, &QTimer::timeout, [&] {
            QProgressDialog* box = loadingBox();
            if (acted || !box || barShows(*box) <= 0) return;
            acted = true;
            enabledAtAction = box->isEnabled();
            picture(*box, escape ? "download-startup-escape.png" : "download-startup-cancel.png");
            sinceAction.start();
            if (escape) {
                // The box just shown is the window in front, as for a person.
                box->activateWindow();
                QTRY_VERIFY_WITH_TIMEOUT(box->isActiveWindow(), 5000);
                sinceAction.start();
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                auto* cancel = box->findChild<QPushButton*>();
                QVERIFY(cancel);
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
        });
        std::optional<qel::test::SlowedProcess> slowed;
        slowed.emplace(desktop_.simulatorPid(), kSlowedRunning, kSlowedStopped);
        whileItLoads.start(10);
        startup->InitInstance();
        const qint64 returnedAfter = acted ? sinceAction.elapsed() : -1;
        slowed.reset();
        whileItLoads.stop();

        QVERIFY2(acted, "the box never showed progress");
        QVERIFY2(person.first("ERROR 16203: STOP execution."), person.report().c_str());
        QVERIFY2(enabledAtAction, "the box took no input");
        QVERIFY(!loadingBox());
        qInfo("the start-up returned %lld ms after the %s", returnedAfter, escape ? "Escape" : "Cancel");
        QVERIFY2(returnedAfter >= 0 && returnedAfter < kSafetyMs, std::to_string(returnedAfter).c_str());
        if (startup->frame()) QVERIFY(startup->frame()->isEnabled());
        QCOMPARE(startup->ExitInstance(), 0);
    }

    // The start-up's download of the program named by -LOAD: a close
    // through the window system asks at once and, with OK, the start-up
    // returns within a second and the desktop ends with status 0.
    void aCloseDuringTheStartupsDownloadEndsIt() {
        std::string why;
        auto startup = desktop_.unstarted(many_, why);
        QVERIFY2(startup, why.c_str());
        helpers::Person person;
        person.answers(kExitQuestion, std::chrono::milliseconds(0));
        // Where the stopped download's error shows in a box, the person
        // reads it at once.
        person.answers("STOP execution.", std::chrono::milliseconds(0));
        bool acted = false;
        QElapsedTimer sinceAction;
        qint64 askedAfter = -1;
        QTimer whileItLoads;
        QObject::connect(&whileItLoads, &QTimer::timeout, [&] {
            QProgressDialog* box = loadingBox();
            if (acted || !startup->frame() || !box || barShows(*box) <= 0) return;
            acted = true;
            sinceAction.start();
            startup->frame()->QWidget::windowHandle()->close();
            if (person.first(kExitQuestion)) askedAfter = sinceAction.elapsed();
        });
        std::optional<qel::test::SlowedProcess> slowed;
        slowed.emplace(desktop_.simulatorPid(), kSlowedRunning, kSlowedStopped);
        whileItLoads.start(10);
        startup->InitInstance();
        const qint64 startupReturnedAfter = acted ? sinceAction.elapsed() : -1;
        slowed.reset();
        whileItLoads.stop();

        QVERIFY2(acted, "the box never showed progress");
        QVERIFY2(askedAfter >= 0 && askedAfter < kResponseMs, person.report().c_str());
        QVERIFY2(startupReturnedAfter >= 0 && startupReturnedAfter < kResponseMs,
                 std::to_string(startupReturnedAfter).c_str());
        QCOMPARE(runEventLoop({}), 0);
        QVERIFY(!startup->frame()->isVisible());
        QCOMPARE(startup->ExitInstance(), 0);
    }
};

int runDownloadProgressTests(int argc, char** argv) {
    DownloadProgress tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "download_progress_test.moc"
