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
#include "platform/settings/private_profile.h"
#include "platform/system/temporary_files.h"
#include "platform/ui/recording_ui_services.h"
#include "tests/host/gui/desktop_over_simulator.h"
#include "tests/support/screenshot.h"
#include "tests/support/sim_process.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest>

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

// What the event loop gives when the case never ended it.
constexpr int kNeverEnded = 99;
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

void enter(CScrWnd& window, const char* line) {
    QTest::keyClicks(window.CommandEdit(), line);
    QTest::keyClick(window.CommandEdit(), Qt::Key_Return);
}

// The main window with the box drawn over it where it shows on the screen.
void saveWithBox(CMainFrame& frame, CStopDlg& box, const char* name) {
    QImage picture = frame.grab().toImage();
    {
        QPainter painter(&picture);
        painter.drawPixmap(box.frameGeometry().topLeft() - frame.frameGeometry().topLeft(), box.grab());
    }
    if (!qel::test::screenshotFilesWritten()) return;
    std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
    picture.save(QStringLiteral(QEL_TEST_ARTIFACTS "/%1").arg(QString::fromLatin1(name)));
}

}  // namespace

class StopBox : public QObject {
    Q_OBJECT

private:
    system::TemporaryFolder root_{"qelvar-stop-box-"};
    std::filesystem::path program_;
    std::optional<qel::test::SimProcess> sim_;
    std::shared_ptr<ui::RecordingUiServices> ui_;

    std::filesystem::path settings() const { return root_.path() / "desktop-run"; }

    std::string messages() const {
        std::string text;
        for (const auto& call : ui_->callsOf(ui::UiCall::Kind::MessageBox)) text += call.text + "\n";
        return text;
    }

    // The desktop as `scripts/run --desktop` starts it, over a fresh
    // simulator; null with `why` when it did not start.
    std::unique_ptr<DesktopStartup> started(std::string& why, bool oneInstance = false) {
        if (!startSimulatorWithSettings(sim_, settings(), why)) return nullptr;
        // The one desktop that second starts hand their requests to.
        if (oneInstance) settings::PrivateProfile(settings() / "qelvar.ini").putInt("INIT", "MULTIBOOT", 0);
        auto startup = std::make_unique<DesktopStartup>(vqbApp(), QELVAR_BIN_DIR "/qelvar",
                                                        desktopRunArguments(settings(), program_));
        if (startup->InitInstance() == 1) return startup;
        why = messages() + startup->steps().failureReason();
        return nullptr;
    }

private slots:
    void initTestCase() {
        program_ = settings() / "first_program.elf";
        if (!buildExampleProgram(program_)) QSKIP("gcc -m32 is not usable here");
    }

    void init() {
        useOwnUserFolders(root_.path());
        vqbApp().Reset();
        // A target left running by the case before is not this desktop's.
        runStateCache().reset();
        ui_ = std::make_shared<ui::RecordingUiServices>();
        ui::installUiServices(ui_);
    }

    void cleanup() {
        sim_.reset();
        vqbApp().Reset();
        ui::installUiServices(nullptr);
    }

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
        auto startup = started(why);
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
                    saveWithBox(frame, *box, targetRunning ? "stop-box-over-wait.png" : "stop-box-over-listing.png");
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
        QTimer stuck;
        stuck.setSingleShot(true);
        QObject::connect(&stuck, &QTimer::timeout, [] { QApplication::exit(kNeverEnded); });
        stuck.start(std::chrono::minutes(1));
        QTimer::singleShot(0, [&] {
            whileItRuns.start(20);
            enter(*window, command.toLatin1().constData());
            whileItRuns.stop();
            QApplication::exit(0);
        });
        QCOMPARE(QApplication::exec(), 0);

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

    // `g`, then `wait`; a second start asks for another program while the
    // box shows, and says that it waits; the person presses STOP. The
    // target runs on, so the program is not loaded, and the second start
    // is told why; nor is it loaded once the target has stopped.
    void aSecondStartThroughAWaitEndedByStopIsToldTheTargetRuns() {
        std::string why;
        auto startup = started(why, true);
        QVERIFY2(startup, why.c_str());
        QVERIFY2(vqbApp().Instance(), "the desktop listens for second starts");
        CMainFrame& frame = *startup->frame();
        QVERIFY(frame.router().run(kCmdScriptWindow));
        CScrWnd* window = CScrWnd::Current();
        QVERIFY(window);
        const auto folder = InstanceGuard::folderFor(coreFunctions().ENV_Get_VQB_TITLE());
        QVERIFY(!folder.empty());
        const auto other = root_.path() / "second_program.elf";
        QVERIFY(std::filesystem::copy_file(program_, other, std::filesystem::copy_options::overwrite_existing));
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
        QTimer stuck;
        stuck.setSingleShot(true);
        QObject::connect(&stuck, &QTimer::timeout, [&] {
            if (CStopDlg* box = window->StopDialog()) box->StopButton()->click();
        });
        stuck.start(std::chrono::minutes(1));
        QTimer::singleShot(0, [&] {
            whileItRuns.start(20);
            enter(*window, "wait");
            whileItRuns.stop();
            QApplication::exit(0);
        });
        QCOMPARE(QApplication::exec(), 0);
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

}  // namespace qel::host::test

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    qel::host::test::StopBox tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "stop_box_test.moc"
