// The script window's "Running..." box over the real start-up, the shipped
// settings and qelvarsim: it opens on the script window's top-left corner,
// and closed through the window system (its title bar's close) it stops
// the command it stands for as its STOP button and Escape do: a `wait` on
// the running example and a long listing end, the main window is enabled
// again and takes commands. Stopping a `wait` ends the command, not the
// target's run: a second start that waited through it is told that its
// program is not loaded because the target runs, and nothing is loaded.
#include "host/frame/app/core_functions.h"
#include "host/frame/app/desktop_startup.h"
#include "host/frame/app/instance_guard.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/mainframe/status_panes.h"
#include "host/srcwin/scr_wnd.h"
#include "host/srcwin/script_console.h"
#include "host/srcwin/script_window_model.h"
#include "host/srcwin/stop_dlg.h"
#include "tests/host/gui/script_line.h"
#include "tests/host/gui/simulator_desktop.h"
#include "tests/host/gui/simulator_gui_tests.h"

#include <QApplication>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace qel::host::test {
namespace {

// How long a stopped command may take to return; one that has not by then
// is ended by the STOP button, so that the case fails instead of hanging.
constexpr auto kStopLimit = std::chrono::seconds(10);

// How the person ends the box.
enum class Close { WindowSystem, StopButton, Escape };

struct NamedClose {
    const char* name;
    Close how;
};
constexpr NamedClose kCloses[] = {
    {"window system", Close::WindowSystem}, {"STOP", Close::StopButton}, {"Escape", Close::Escape}};

void closeBox(CStopDlg& box, Close how) {
    switch (how) {
        // As a window manager delivers the title bar's close.
        case Close::WindowSystem: box.windowHandle()->close(); break;
        case Close::StopButton: box.StopButton()->click(); break;
        case Close::Escape: QTest::keyClick(&box, Qt::Key_Escape); break;
    }
}

}  // namespace

class StopBox : public QObject {
    Q_OBJECT

private:
    SimulatorDesktop desktop_{"qelvar-stop-box-"};

private slots:
    void initTestCase() {
        if (!desktop_.buildProgram()) QSKIP("gcc -m32 is not usable here");
    }
    void init() { desktop_.begin(); }
    void cleanup() { desktop_.end(); }

    void aCloseByThePersonStopsTheCommand_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("targetRunning");
        QTest::addColumn<int>("how");
        for (const NamedClose& close : kCloses) {
            QTest::addRow("wait on the running example, %s", close.name) << QStringLiteral("wait") << true << int(close.how);
            QTest::addRow("a long listing, %s", close.name) << QStringLiteral("db 0,ffffff") << false << int(close.how);
        }
    }
    void aCloseByThePersonStopsTheCommand() {
        QFETCH(QString, command);
        QFETCH(bool, targetRunning);
        QFETCH(int, how);
        std::string why;
        auto startup = desktop_.started(why);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        QVERIFY(frame.router().run(kCmdScriptWindow));
        CScrWnd* window = CScrWnd::Current();
        QVERIFY(window);
        if (targetRunning) enter(*window, "g");

        // Seen while the command runs, with the box showing.
        QPoint boxAt, windowAt, mainAt;
        bool mainEnabledUnderWork = true;
        bool closed = false;
        bool rescued = false;
        QPointer<CStopDlg> box;
        QElapsedTimer sinceClose;
        QTimer whileItRuns;
        QObject::connect(&whileItRuns, &QTimer::timeout, [&] {
            if (!closed) {
                box = window->StopDialog();
                if (!box || !box->isVisible()) return;
                boxAt = box->frameGeometry().topLeft();
                windowAt = window->mapToGlobal(QPoint(0, 0));
                mainAt = frame.frameGeometry().topLeft();
                mainEnabledUnderWork = frame.isEnabled();
                if (Close(how) == Close::WindowSystem)
                    saveMainWindowWith(frame, *box, targetRunning ? QStringLiteral("stop-box-over-wait.png")
                                                                   : QStringLiteral("stop-box-over-listing.png"));
                closeBox(*box, Close(how));
                closed = true;
                sinceClose.start();
                return;
            }
            if (sinceClose.hasExpired(std::chrono::milliseconds(kStopLimit).count())) {
                whileItRuns.stop();
                rescued = true;
                if (box) box->StopButton()->click();
            }
        });
        const int status = runBoundedLoop(std::chrono::minutes(1), "the command " + command.toStdString() +
                                          ", its box closed", kNeverEnded, [&] {
            whileItRuns.start(20);
            enter(*window, command.toLatin1().constData());
            whileItRuns.stop();
            QApplication::exit(0);
        });
        QCOMPARE(status, 0);

        QVERIFY(closed);
        QVERIFY2(!rescued, "the command went on after its box was closed");
        QVERIFY(!mainEnabledUnderWork);
        // On the script window, not on the main window's menu bar.
        QVERIFY(windowAt != mainAt);
        QCOMPARE(boxAt, windowAt);
        QVERIFY(box.isNull());
        QVERIFY(frame.isEnabled());
        QVERIFY(window->isEnabled());
        QVERIFY(!window->Model().console().busy());
        // The example runs on after its `wait`; the listing's target never ran.
        QTRY_COMPARE(frame.paneLabel(kRunStatePane)->text(),
                     targetRunning ? QStringLiteral(" MCU : RUN ") : QStringLiteral(" MCU : STOP "));
        // The window takes commands again.
        enter(*window, "echo \"after the stop\"");
        const auto& lines = window->Model().console().lines();
        QVERIFY(std::find(lines.begin(), lines.end(), std::string("after the stop")) != lines.end());
        QCOMPARE(startup->ExitInstance(), 0);
    }

    // A script opened from the Open dialog in a maximised script window,
    // then run by its tool bar's Step and Run buttons: the target steps, the
    // program window follows it, and the script window stays in front and
    // active, maximised, with the focus where it was.
    void stepAndRunGiveTheFocusBack() {
        std::string why;
        auto startup = desktop_.startedOnScreen(why);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        QVERIFY(frame.router().run(kCmdScriptWindow));
        CScrWnd* window = CScrWnd::Current();
        QVERIFY(window);
        window->showMaximized();
        QApplication::processEvents();
        const auto script = desktop_.root() / "steps.scr";
        std::ofstream(script) << "s\ns\ns\n";
        // The person names the script in the Open dialog and presses Enter.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            // Typed into the file name's field, where the Enter goes, not
            // to whatever the dialog's list, still filling on a busy
            // machine, has made current.
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (name && name->isVisible()) {
                name->setFocus();
                name->setText(QString::fromStdString(script.string()));
                QTest::keyClick(name, Qt::Key_Return);
            }
        });
        const auto button = [window](int id) -> QToolButton* {
            for (QToolButton* press : window->findChildren<QToolButton*>())
                if (press->defaultAction() && press->defaultAction()->data().toUInt() == unsigned(id)) return press;
            return nullptr;
        };
        answer.start(20);
        QVERIFY(button(script_command::kOpen));
        QTest::mouseClick(button(script_command::kOpen), Qt::LeftButton);
        answer.stop();
        QVERIFY2(window->Model().console().scriptOpen(), desktop_.messages().c_str());
        // As the window system gives the main window back its activation
        // when the dialog has gone.
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QVERIFY(window->isAncestorOf(QApplication::focusWidget()));
        for (const int id : {script_command::kStep, script_command::kRun}) {
            QToolButton* press = button(id);
            QVERIFY(press);
            QTest::mouseClick(press, Qt::LeftButton);
            QApplication::processEvents();
            const QList<QMdiSubWindow*> stacked = frame.mdiArea()->subWindowList(QMdiArea::StackingOrder);
            QVERIFY2(frame.mdiArea()->activeSubWindow() == window, qPrintable(frame.mdiArea()->activeSubWindow()
                                                                                 ? frame.mdiArea()->activeSubWindow()->windowTitle()
                                                                                 : QStringLiteral("none")));
            QVERIFY(!stacked.isEmpty() && stacked.back() == window);
            QVERIFY(window->isMaximized());
            QVERIFY(window->isAncestorOf(QApplication::focusWidget()));
        }
        if (qel::test::screenshotFilesWritten()) {
            std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
            frame.grab().save(QStringLiteral(QEL_TEST_ARTIFACTS "/script-step-keeps-front.png"));
        }
        QCOMPARE(startup->ExitInstance(), 0);
    }

    // `g`, then `wait`; a second start asks for another program while the
    // box shows, and says that it waits; the person presses STOP. The
    // target runs on, so the program is not loaded, and the second start
    // is told why; nor is it loaded once the target has stopped.
    void aSecondStartThroughAWaitEndedByStopIsToldTheTargetRuns() {
        std::string why;
        auto startup = desktop_.started(why, true);
        QVERIFY2(startup, why.c_str());
        QVERIFY2(vqbApp().Instance(), "the desktop listens for second starts");
        CMainFrame& frame = *startup->frame();
        QVERIFY(frame.router().run(kCmdScriptWindow));
        CScrWnd* window = CScrWnd::Current();
        QVERIFY(window);
        const auto folder = InstanceGuard::folderFor(vqbApp().ApplicationName());
        QVERIFY(!folder.empty());
        const auto other = desktop_.root() / "second_program.elf";
        QVERIFY(std::filesystem::copy_file(desktop_.program(), other, std::filesystem::copy_options::overwrite_existing));
        enter(*window, "g");

        std::atomic<int> reply{0};
        std::atomic<bool> waits{false};
        std::thread second;
        bool stopped = false;
        QTimer whileItRuns;
        QObject::connect(&whileItRuns, &QTimer::timeout, [&] {
            CStopDlg* box = window->StopDialog();
            if (!box || !box->isVisible()) return;
            if (!second.joinable()) {
                second = std::thread([&] {
                    reply = int(InstanceGuard::handOver(folder, {other.string(), 0, "", 1}, [&] { waits = true; }));
                });
            } else if (waits && !stopped) {
                box->StopButton()->click();
                stopped = true;
            }
        });
        const auto stopTheWait = [&] {
            if (CStopDlg* box = window->StopDialog()) box->StopButton()->click();
        };
        const int status = runBoundedLoop(std::chrono::minutes(1), "the second start to say that it waits", kNeverEnded,
                                          [&] {
                                              whileItRuns.start(20);
                                              enter(*window, "wait");
                                              whileItRuns.stop();
                                              QApplication::exit(0);
                                          },
                                          stopTheWait);
        QCOMPARE(status, 0);
        QVERIFY2(stopped, "the second start never said that it waits");
        QVERIFY(second.joinable());
        QTRY_VERIFY_WITH_TIMEOUT(reply.load() != 0, 20000);
        second.join();
        QCOMPARE(HandOverReply(reply.load()), HandOverReply::TargetRuns);
        QVERIFY(handOverOutcomeText(HandOverReply::TargetRuns).find("the target program runs") != std::string_view::npos);
        QTRY_COMPARE(frame.paneLabel(kRunStatePane)->text(), QStringLiteral(" MCU : RUN "));
        enter(*window, "stop");
        QTRY_COMPARE(frame.paneLabel(kRunStatePane)->text(), QStringLiteral(" MCU : STOP "));
        QTest::qWait(500);
        QVERIFY2(!frame.windowTitle().contains("second_program"), qPrintable(frame.windowTitle()));
        QCOMPARE(startup->ExitInstance(), 0);
    }
};

int runStopBoxTests(int argc, char** argv) {
    StopBox tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "stop_box_test.moc"
