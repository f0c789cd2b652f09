// The person quits the desktop (the window system's close or File > Exit,
// then OK on the question) while work runs, over the real start-up, the
// real boxes, the desktop's own automation server and qelvarsim: a client's
// Fill of 1 MiB with unit 4, Put_Mem_Array of 65,535 bytes, Move of 128 KiB
// with unit 2, ReceiveBlock that waits for bytes that never come, Wait_run
// on the running example, LoadFile over a slowed simulator, or a listing
// typed into the script window. The quit ends that work as a STOP does (a
// write says how far it got; the client hears its reply), the settings are
// saved and the desktop's loop ends with status 0. No client's call begins
// once the quit is confirmed: neither one queued behind the work nor one
// that comes while the close is carried out.
#include "host/frame/app/core_functions.h"
#include "host/frame/app/desktop_startup.h"
#include "host/frame/app/held_close.h"
#include "host/frame/app/qt_ui_services.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/automation/automation_host.h"
#include "host/frame/automation/automation_object.h"
#include "host/frame/automation/socket_path.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/srcwin/scr_wnd.h"
#include "host/srcwin/script_console.h"
#include "host/srcwin/script_window_model.h"
#include "platform/settings/private_profile.h"
#include "platform/window/target_turn.h"
#include "tests/host/gui/close_test_stand_ins.h"
#include "tests/host/gui/desktop_over_simulator.h"
#include "tests/host/gui/loop_watchdog.h"
#include "tests/host/gui/simulator_desktop.h"
#include "tests/host/gui/simulator_gui_tests.h"
#include "tests/support/slowed_process.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTimer>
#include <QTest>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace qel::host::test {

// Named apart: the classes of the program are built as one unit.
namespace quit_during_work {

using namespace std::chrono_literals;
using helpers::AutomationClient;
using helpers::Heard;
using helpers::Person;

constexpr const char* kExitQuestion = "Do you really want to exit?";
// Far from the program, its stack and its globals.
constexpr int kArea = 0x300000;
constexpr int kArrayCount = 65535;
constexpr int kFillBytes = 1024 * 1024;
constexpr int kMoveBytes = 128 * 1024;
constexpr int kMoveSource = kArea + 2 * kMoveBytes;
constexpr int kBlockCount = 8192;
constexpr std::uint32_t kWriteStopped = 16390;
constexpr std::uint32_t kReceiveStopped = 16391;
// A load ends on a STOP, or on its progress box's Cancel.
constexpr std::uint32_t kLoadStopped = 16203;
constexpr std::uint32_t kLoadCancelled = 1553;
// Each exchange of the load waits about a tenth of a second.
constexpr auto kLoadLinkRunning = 5ms;
constexpr auto kLoadLinkHeld = 100ms;
// Far beyond what any row takes; a hang is what it catches.
constexpr auto kBound = 60s;

enum class Work { Fill, Array, Move, Block, WaitRun, Load, TypedLine };

const char* name(Work work) {
    switch (work) {
        case Work::Fill: return "Fill";
        case Work::Array: return "Put_Mem_Array";
        case Work::Move: return "Move";
        case Work::Block: return "ReceiveBlock";
        case Work::WaitRun: return "Wait_run";
        case Work::Load: return "LoadFile";
        case Work::TypedLine: return "a typed listing";
    }
    return "";
}

bool byClient(Work work) { return work != Work::TypedLine; }
bool isWrite(Work work) { return work == Work::Fill || work == Work::Array || work == Work::Move; }

// The current error and its first two numbers, as "16390 12 65535".
std::string errorText() {
    const auto& core = coreFunctions();
    if (!core.ERR_GetErrID || !core.ERR_GetErrdata) return "no error functions";
    return std::to_string(core.ERR_GetErrID()) + " " + std::to_string(core.ERR_GetErrdata(0)) + " " +
           std::to_string(core.ERR_GetErrdata(1));
}

class QuitDuringWork : public QObject {
    Q_OBJECT

private:
    SimulatorDesktop desktop_{"qelvar-quit-during-work-"};

    QJsonArray params(Work work) const {
        switch (work) {
            case Work::Fill: return {kArea, kFillBytes / 4, 4, 0x44332211};
            case Work::Array: {
                QJsonArray values;
                for (int i = 0; i < kArrayCount; ++i) values.append(i % 255 + 1);
                return {kArea, kArrayCount, 1, values};
            }
            case Work::Move: return {kMoveSource, kMoveBytes / 2, kArea, 2};
            case Work::Block: return {kBlockCount};
            case Work::Load: return {QString::fromStdString(desktop_.program().string()), 4};
            case Work::WaitRun:
            case Work::TypedLine: return {};
        }
        return {};
    }

    // The desktop started and shown, its own automation server listening,
    // and the real boxes in use.
    struct ServedDesktop {
        std::unique_ptr<DesktopStartup> startup;
        std::optional<automation::AutomationHost> server;
        std::filesystem::path socket;
    };
    bool open(ServedDesktop& desktop, std::string& why) {
        desktop.startup = desktop_.started(why);
        if (!desktop.startup) return false;
        CMainFrame& frame = *desktop.startup->frame();
        frame.show();
        if (!QTest::qWaitForWindowExposed(&frame)) {
            why = "the main window never showed";
            return false;
        }
        automation::automationObject().setCommandsReady(desktop.startup->steps().commandsStarted());
        desktop.server.emplace(vqbApp().ApplicationName(), false);
        const auto socket = automation::automationSocketPath(vqbApp().ApplicationName(), why);
        if (!desktop.server->listening() || !socket) {
            why = "the automation server does not listen: " + why;
            return false;
        }
        desktop.socket = *socket;
        ui::installUiServices(std::make_shared<QtUiServices>());
        return true;
    }

    static void quitAsAPerson(CMainFrame& frame, bool windowSystem) {
        if (windowSystem) {
            frame.QWidget::windowHandle()->close();
            return;
        }
        QAction* exit = menuBarItem(*frame.menuBar(), QStringLiteral("&File"), QStringLiteral("E&xit"));
        if (exit) exit->trigger();
    }

private slots:
    void initTestCase() {
        if (!desktop_.buildProgram()) QSKIP("gcc -m32 is not usable here");
    }
    void init() {
        // The window list the close saves is looked for: none before.
        desktop_.adjustSettings = [](const std::filesystem::path& file) {
            settings::PrivateProfile(file).putString("Resume", "WindowID", "");
        };
        desktop_.begin();
    }
    void cleanup() { desktop_.end(); }

    void aQuitEndsTheWorkUnderWayAndTheDesktop_data() {
        QTest::addColumn<int>("work");
        QTest::addColumn<bool>("windowSystem");
        QTest::addColumn<bool>("fillQueuedBehind");
        QTest::newRow("Fill") << int(Work::Fill) << true << false;
        QTest::newRow("Put_Mem_Array") << int(Work::Array) << false << false;
        QTest::newRow("Move") << int(Work::Move) << true << false;
        QTest::newRow("ReceiveBlock") << int(Work::Block) << false << false;
        QTest::newRow("Wait_run") << int(Work::WaitRun) << true << false;
        QTest::newRow("LoadFile") << int(Work::Load) << false << false;
        QTest::newRow("a typed line") << int(Work::TypedLine) << true << false;
        QTest::newRow("Put_Mem_Array, another client's Fill queued behind it") << int(Work::Array) << true << true;
    }
    void aQuitEndsTheWorkUnderWayAndTheDesktop() {
        QFETCH(int, work);
        QFETCH(bool, windowSystem);
        QFETCH(bool, fillQueuedBehind);
        const Work kind = Work(work);
        ServedDesktop served;
        std::string why;
        QVERIFY2(open(served, why), why.c_str());
        CMainFrame& frame = *served.startup->frame();
        // Only the typed line's row has a script window: its stop would
        // stop the clients' work too.
        CScrWnd* window = nullptr;
        if (kind == Work::TypedLine) {
            QVERIFY(frame.router().run(kCmdScriptWindow));
            window = CScrWnd::Current();
            QVERIFY(window);
        }
        Person person;
        person.answers(kExitQuestion, 0ms, std::string("quit-during-") + QTest::currentDataTag() + ".png");

        std::atomic<bool> sent{false};
        std::atomic<bool> gaveUp{false};
        std::atomic<bool> done{false};
        std::atomic<Heard> heard{Heard::Nothing};
        std::atomic<int> ret{-1};
        std::mutex replyMutex;
        std::string reply;
        std::thread client;
        if (byClient(kind)) {
            const QJsonArray arguments = params(kind);
            client = std::thread([&, arguments] {
                AutomationClient c(served.socket);
                if (!c.connected() || (kind == Work::WaitRun && c.call("Go_exe", 30s) != Heard::Reply)) {
                    gaveUp = true;
                    return;
                }
                sent = true;
                heard = c.call(name(kind), 90s, arguments);
                ret = c.ret();
                const std::lock_guard lock(replyMutex);
                reply = QJsonDocument(c.reply()).toJson(QJsonDocument::Compact).toStdString();
                done = true;
            });
        }
        // Another client's call, sent once the work is under way: it waits
        // behind that work, and must not begin once the quit is confirmed.
        std::atomic<bool> sendBehind{false};
        std::atomic<bool> sentBehind{false};
        std::atomic<Heard> heardBehind{Heard::Nothing};
        std::thread behind;
        if (fillQueuedBehind) {
            behind = std::thread([&] {
                AutomationClient c(served.socket);
                while (!sendBehind && !gaveUp && !done) std::this_thread::sleep_for(1ms);
                if (!sendBehind) return;
                heardBehind = c.call("Fill", 90s, {kArea, kFillBytes / 4, 4, 0x11223344}, [&] { sentBehind = true; });
            });
        }
        std::optional<qel::test::SlowedProcess> slowed;
        if (kind == Work::Load) slowed.emplace(desktop_.simulatorPid(), kLoadLinkRunning, kLoadLinkHeld);

        LoopWatchdog watchdog(kBound, std::string(name(kind)) + " under way, the sign to quit", kNeverEnded);
        const auto underWay = [&] {
            switch (kind) {
                case Work::TypedLine: return window->Model().console().busy();
                case Work::WaitRun: return sent && !done && workRunningBelowLoop();
                default: return sent && !done && win::targetTurnHeld();
            }
        };
        bool quitAsked = false;
        // The work's own error, as it stood when the work returned: the
        // close's own work sets errors of its own after it.
        std::optional<std::string> workError;
        const win::TargetTurnListener workEnds({}, [&] {
            if (quitAsked && !workError) workError = errorText();
        });
        bool heldWhenAnswered = false;
        QTimer whileItRuns;
        QObject::connect(&whileItRuns, &QTimer::timeout, [&] {
            if (gaveUp) QApplication::exit(kNeverEnded);
            if (!underWay()) return;
            if (fillQueuedBehind && !sentBehind) {
                sendBehind = true;
                return;
            }
            whileItRuns.stop();
            watchdog.waitingFor("the exit question and its OK, the quit asked during " + std::string(name(kind)));
            quitAsked = true;
            quitAsAPerson(frame, windowSystem);
            heldWhenAnswered = closeHeld();
            slowed.reset();
            watchdog.waitingFor("the desktop's end after OK on the exit question, asked during " +
                                std::string(name(kind)));
        });
        QTimer::singleShot(0, [&] {
            whileItRuns.start(5);
            if (kind == Work::TypedLine) {
                QTest::keyClicks(window->CommandEdit(), "db 0,ffffff");
                QTest::keyClick(window->CommandEdit(), Qt::Key_Return);
            }
        });
        const int status = QApplication::exec();
        watchdog.waitingFor("the client's thread after the desktop's end");
        slowed.reset();
        served.server.reset();
        if (client.joinable()) client.join();
        if (behind.joinable()) behind.join();

        QVERIFY2(!gaveUp, "the client could not start its call");
        QVERIFY2(quitAsked, "the work was never seen under way");
        QCOMPARE(status, 0);
        QVERIFY2(heldWhenAnswered, "the work had ended before the quit was answered");
        const Person::Shown* question = person.first(kExitQuestion);
        QVERIFY2(question && question->answered, person.report().c_str());
        QVERIFY(!frame.isVisible());
        const std::string windows = settings::PrivateProfile(desktop_.settings() / "qelvar.ini")
                                        .getString("Resume", "WindowID", "");
        QVERIFY2(windows.find("41250,") != std::string::npos, ("saved window list: " + windows).c_str());

        const std::string error = workError.value_or("none: the work's turn never ended after the quit");
        const std::string said = name(kind) + std::string(" answered ") + reply + ", its error " + error;
        if (isWrite(kind)) {
            QVERIFY2(heard == Heard::Reply && ret == 0, said.c_str());
            const std::uint32_t total = kind == Work::Array  ? kArrayCount
                                        : kind == Work::Fill ? kFillBytes
                                                             : kMoveBytes;
            std::istringstream fields(error);
            std::uint32_t code = 0;
            std::uint32_t done = 0;
            std::uint32_t asked = 0;
            fields >> code >> done >> asked;
            QVERIFY2(code == kWriteStopped && asked == total && done < total, said.c_str());
        } else if (kind == Work::Block) {
            QVERIFY2(heard == Heard::Reply && ret == 0, said.c_str());
            QVERIFY2(error.rfind(std::to_string(kReceiveStopped) + " ", 0) == 0, said.c_str());
        } else if (kind == Work::Load) {
            QVERIFY2(heard == Heard::Reply && ret == 0, said.c_str());
            QVERIFY2(error.rfind(std::to_string(kLoadStopped) + " ", 0) == 0 ||
                         error.rfind(std::to_string(kLoadCancelled) + " ", 0) == 0,
                     said.c_str());
        }
        if (fillQueuedBehind)
            QVERIFY2(heardBehind == Heard::End, "the Fill queued behind the work was answered: it ran after the quit");
        if (kind == Work::WaitRun) {
            QVERIFY2(heard != Heard::Nothing, "Wait_run's client heard nothing");
        }
        QCOMPARE(served.startup->ExitInstance(), 0);
    }

    // A client's call that reaches the desktop while its close is carried
    // out (as its windows go), nothing else under way: a Wait_run on the
    // running example, which only the target, the client or the close
    // would end, or a Fill. It never begins: the loop ends with status 0
    // and the client hears its connection end.
    void aCallThatComesWhileTheDesktopClosesNeverBegins_data() {
        QTest::addColumn<int>("work");
        QTest::newRow("Wait_run") << int(Work::WaitRun);
        QTest::newRow("Fill") << int(Work::Fill);
    }
    void aCallThatComesWhileTheDesktopClosesNeverBegins() {
        QFETCH(int, work);
        const Work kind = Work(work);
        ServedDesktop served;
        std::string why;
        QVERIFY2(open(served, why), why.c_str());
        CMainFrame& frame = *served.startup->frame();
        Person person;
        person.answers(kExitQuestion, 0ms);

        std::atomic<bool> ready{false};
        std::atomic<bool> gaveUp{false};
        std::atomic<bool> send{false};
        std::atomic<bool> sent{false};
        std::atomic<Heard> heard{Heard::Nothing};
        const QJsonArray arguments = params(kind);
        std::thread client([&] {
            AutomationClient c(served.socket);
            if (!c.connected() || (kind == Work::WaitRun && c.call("Go_exe", 30s) != Heard::Reply)) {
                gaveUp = true;
                return;
            }
            ready = true;
            while (!send) std::this_thread::sleep_for(1ms);
            heard = c.call(name(kind), 90s, arguments, [&] { sent = true; });
        });

        LoopWatchdog watchdog(kBound, "the client's Go_exe, the sign to quit", kNeverEnded);
        bool sentAsTheWindowsWent = false;
        QObject watcher;
        QTimer idle;
        QObject::connect(&idle, &QTimer::timeout, [&] {
            if (gaveUp) QApplication::exit(kNeverEnded);
            if (!ready) return;
            idle.stop();
            for (QMdiSubWindow* child : frame.mdiArea()->subWindowList()) {
                QObject::connect(child, &QObject::destroyed, &watcher, [&] {
                    if (send) return;
                    send = true;
                    const auto until = std::chrono::steady_clock::now() + 10s;
                    while (!sent && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
                    sentAsTheWindowsWent = sent;
                });
            }
            watchdog.waitingFor("the desktop's end after OK on the exit question, " + std::string(name(kind)) +
                                " sent as its windows went");
            quitAsAPerson(frame, true);
        });
        idle.start(5);
        const int status = QApplication::exec();
        watchdog.waitingFor("the client's thread after the desktop's end");
        send = true;
        served.server.reset();
        client.join();

        QVERIFY2(!gaveUp, "the client could not start the target");
        QCOMPARE(status, 0);
        QVERIFY2(sentAsTheWindowsWent, "the call was not sent while the windows went");
        QVERIFY2(heard == Heard::End, (std::string(name(kind)) + " was answered: it began after the close").c_str());
        QCOMPARE(served.startup->ExitInstance(), 0);
    }
};

}  // namespace quit_during_work

int runQuitDuringWorkTests(int argc, char** argv) {
    quit_during_work::QuitDuringWork tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "quit_during_work_test.moc"
