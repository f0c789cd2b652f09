// The person at the desktop and automation clients at its socket, over the
// real start-up, the real boxes and qelvarsim: what one side starts, the
// other waits for or stops. A box shown at the end of the person's load
// keeps the clients' calls waiting until the load has returned; a client's
// Stop_exe ends the person's listing, typed or in a script; the person's
// Stop on the tool bar ends a client's command line; a `wait` in either's
// line ends when the target stops.
#include "host/frame/app/desktop_startup.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/mainframe/status_panes.h"
#include "host/srcwin/scr_wnd.h"
#include "host/srcwin/script_console.h"
#include "host/srcwin/script_window_model.h"
#include "host/srcwin/stop_dlg.h"
#include "platform/window/target_turn.h"
#include "tests/host/gui/close_test_stand_ins.h"
#include "tests/host/gui/desktop_over_simulator.h"
#include "tests/host/gui/person_gestures.h"
#include "tests/host/gui/script_line.h"
#include "tests/host/gui/served_desktop.h"
#include "tests/host/gui/simulator_desktop.h"
#include "tests/host/gui/simulator_gui_tests.h"
#include "tests/support/slowed_process.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QTimer>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace qel::host::test {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kSourceGone = "ERROR 401";
// How long the person reads the box before pressing OK.
constexpr auto kReading = 1500ms;
// How soon a stop must end what it was given to.
constexpr auto kResponse = 2s;
// The listing of 0-FFFh over the slowed target takes far longer than that.
constexpr const char* kListing = "db 0,fff";
// What a script prints after its listing.
constexpr const char* kAfterListing = "after the listing";
// How long a wait for a target that stops at once may take.
constexpr auto kWaitLimit = 10s;

// The script window's tool bar button of the command.
QToolButton* scriptButton(CScrWnd& window, int id) {
    for (QToolButton* press : window.findChildren<QToolButton*>())
        if (press->defaultAction() && press->defaultAction()->data().toUInt() == unsigned(id)) return press;
    return nullptr;
}

bool consoleHas(const std::deque<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// The listing's last line, 0FF0h: there only when it ran to its end.
bool listedToTheEnd(const std::deque<std::string>& lines) {
    return consoleHas(lines, " 00000FF0:") || consoleHas(lines, " 000FF0:");
}

std::chrono::milliseconds between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from);
}

}  // namespace

class PersonAndClients : public QObject {
    Q_OBJECT

private:
    SimulatorDesktop desktop_{"qelvar-person-and-clients-"};
    std::filesystem::path sourceGone_;
    ServedDesktop served_{desktop_};

    // The example program built from a copy of its source, which is then
    // removed: its lines name a file that is gone.
    bool buildWithSourceGone() {
        const auto folder = desktop_.root() / "gone";
        std::filesystem::create_directories(folder);
        for (const char* name : {"build_first_program.sh", "first_program.c"}) {
            std::filesystem::copy_file(std::filesystem::path(QELVAR_SOURCE_DIR) / "examples" / name, folder / name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        sourceGone_ = folder / "first_program.elf";
        const std::string build = "'" + (folder / "build_first_program.sh").string() + "' '" +
                                  sourceGone_.string() + "' 2>/dev/null";
        if (std::system(build.c_str()) != 0) return false;
        std::filesystem::remove(folder / "first_program.c");
        return true;
    }

    CScrWnd* scriptWindow(CMainFrame& frame) {
        if (!frame.router().run(kCmdScriptWindow)) return nullptr;
        return CScrWnd::Current();
    }

private slots:
    void initTestCase() {
        if (!desktop_.buildProgram() || !buildWithSourceGone()) QSKIP("gcc -m32 is not usable here");
    }
    void init() { desktop_.begin(SimulatorDesktop::Boxes::Shown); }
    void cleanup() { served_.end(); }

    // The person drops a program whose C file is gone on the main window;
    // at the load's end "ERROR 401" comes up and the person reads it for a
    // while. Two clients' LoadFile and Step_exe, sent as the load begins,
    // wait until the person's load has returned, and are then carried out.
    void aBoxAtTheEndOfThePersonsLoadKeepsTheClientsWaiting() {
        std::string why;
        CMainFrame* frame = served_.start(why);
        QVERIFY2(frame, why.c_str());
        helpers::Person person;
        person.answers(kSourceGone, std::chrono::duration_cast<std::chrono::milliseconds>(kReading));

        std::atomic<int> loaded{-1};
        std::atomic<int> stepped{-1};
        std::atomic<Clock::time_point> loadAnswered{};
        std::atomic<Clock::time_point> stepAnswered{};
        std::thread loader;
        std::thread stepper;
        std::atomic<int> clientsDone{0};
        Clock::time_point personsLoadReturned{};
        // The desktop goes on serving once the person's load has returned,
        // until both clients have their answers.
        QTimer bothAnswered;
        QObject::connect(&bothAnswered, &QTimer::timeout, [&] {
            if (clientsDone == 2) QApplication::exit(0);
        });
        const int status = runEventLoop([&] {
            // Sent now, read by the desktop once the load lets events in.
            loader = std::thread([&] {
                helpers::AutomationClient client(served_.socket());
                const QJsonArray load{QString::fromStdString(desktop_.program().string()), 4};
                if (client.call("LoadFile", 50s, load) == helpers::Heard::Reply) loaded = client.ret();
                loadAnswered = Clock::now();
                ++clientsDone;
            });
            stepper = std::thread([&] {
                helpers::AutomationClient client(served_.socket());
                if (client.call("Step_exe", 50s) == helpers::Heard::Reply) stepped = client.ret();
                stepAnswered = Clock::now();
                ++clientsDone;
            });
            dropOn(*frame, sourceGone_);
            personsLoadReturned = Clock::now();
            bothAnswered.start(10);
        });
        loader.join();
        stepper.join();
        QCOMPARE(status, 0);
        const helpers::Person::Shown* box = person.first(kSourceGone);
        QVERIFY2(box && box->answered, person.report().c_str());
        QCOMPARE(loaded.load(), 1);
        QCOMPARE(stepped.load(), 1);
        QVERIFY2(loadAnswered.load() >= personsLoadReturned,
                 ("LoadFile answered " + std::to_string(between(loadAnswered.load(), personsLoadReturned).count()) +
                  " ms before the person's load returned")
                     .c_str());
        QVERIFY2(stepAnswered.load() >= personsLoadReturned,
                 ("Step_exe answered " + std::to_string(between(stepAnswered.load(), personsLoadReturned).count()) +
                  " ms before the person's load returned")
                     .c_str());
    }

    // The person lists memory in the script window over a slowed target,
    // typed or as a script file run by the window's Run button; a client's
    // Stop_exe ends the listing at once, and the script with it: the line
    // after the listing never runs.
    void aClientsStopEndsThePersonsListing_data() {
        QTest::addColumn<bool>("fromScript");
        QTest::newRow("a typed line") << false;
        QTest::newRow("a script file run from the window") << true;
    }
    void aClientsStopEndsThePersonsListing() {
        QFETCH(bool, fromScript);
        std::string why;
        CMainFrame* frame = served_.start(why);
        QVERIFY2(frame, why.c_str());
        CScrWnd* window = scriptWindow(*frame);
        QVERIFY(window);
        QToolButton* run = nullptr;
        if (fromScript) {
            const auto script = desktop_.root() / "listing.scr";
            std::ofstream(script) << kListing << "\necho \"" << kAfterListing << "\"\n";
            QCOMPARE(window->Model().open(script.string()), 1);
            run = scriptButton(*window, script_command::kRun);
            QVERIFY(run);
        }
        std::atomic<int> stopped{-1};
        std::atomic<Clock::time_point> stopAnswered{};
        std::thread stopper;
        Clock::time_point listingReturned{};
        std::optional<qel::test::SlowedProcess> slowed;
        QTimer whileItLists;
        QObject::connect(&whileItLists, &QTimer::timeout, [&] {
            if (stopper.joinable() || !win::targetTurnHeld()) return;
            // Once the listing holds the target: however far it has got.
            stopper = std::thread([&] {
                helpers::AutomationClient client(served_.socket());
                if (client.call("Stop_exe", 30s) == helpers::Heard::Reply) stopped = client.ret();
                stopAnswered = Clock::now();
            });
        });
        const int status = runEventLoop([&] {
            slowed.emplace(desktop_.simulatorPid(), kSlowedRunning, kSlowedStopped);
            whileItLists.start(10);
            if (run) QTest::mouseClick(run, Qt::LeftButton);
            else enter(*window, kListing);
            listingReturned = Clock::now();
            whileItLists.stop();
            slowed.reset();
            QApplication::exit(0);
        });
        slowed.reset();
        if (stopper.joinable()) stopper.join();
        QCOMPARE(status, 0);
        QVERIFY2(stopped.load() >= 0, "the client's Stop_exe was never sent or never answered");
        const auto& lines = window->Model().console().lines();
        QVERIFY2(!listedToTheEnd(lines), "the listing ran to its end after the client's Stop_exe");
        QVERIFY2(listingReturned - stopAnswered.load() < kResponse,
                 (std::to_string(between(stopAnswered.load(), listingReturned).count()) +
                  " ms from the client's Stop_exe to the listing's end")
                     .c_str());
        QVERIFY2(!consoleHas(lines, kAfterListing), "the script went on after the client's Stop_exe");
    }

    // A command line waits with `wait`, typed by the person or sent by a
    // client's Cmd_parse, though its line holds the target all along: the
    // wait ends where the target runs into a breakpoint, or, with the
    // program running for ever, at a STOP from the other side (a client's
    // Stop_exe for the person's line, the person's tool bar Stop for the
    // client's), whichever pump of the wait delivers it, and the target is
    // left stopped. A wait still going after kWaitLimit is stopped as the
    // person would stop it, so that the case fails instead of hanging.
    void aWaitInALineEnds_data() {
        QTest::addColumn<bool>("fromClient");
        QTest::addColumn<bool>("byStop");
        QTest::newRow("typed by the person, at a breakpoint") << false << false;
        QTest::newRow("a client's Cmd_parse, at a breakpoint") << true << false;
        QTest::newRow("typed by the person, at a client's Stop_exe") << false << true;
        QTest::newRow("a client's Cmd_parse, at the person's Stop") << true << true;
    }
    void aWaitInALineEnds() {
        QFETCH(bool, fromClient);
        QFETCH(bool, byStop);
        std::string why;
        CMainFrame* frame = served_.start(why);
        QVERIFY2(frame, why.c_str());
        CScrWnd* window = scriptWindow(*frame);
        QVERIFY(window);
        QToolButton* stop = toolButton(*frame, kCmdStop);
        QVERIFY(stop);
        if (!byStop) enter(*window, "breakin add_to_table");
        enter(*window, "g");
        bool endedByStop = false;
        QTimer tooLong;
        tooLong.setSingleShot(true);
        QObject::connect(&tooLong, &QTimer::timeout, [&] {
            endedByStop = true;
            // The person's line shows its STOP box, which holds the other
            // windows; a client's line has none.
            if (CStopDlg* box = window->StopDialog()) box->StopButton()->click();
            else QTest::mouseClick(stop, Qt::LeftButton);
        });
        std::atomic<bool> answered{false};
        std::atomic<int> waited{-1};
        std::atomic<int> stopped{-1};
        std::thread client;
        // The STOP from the other side once the line's wait holds the
        // target: a STOP before it would find the target running and stop
        // it, and the wait would end at once.
        bool stopGiven = false;
        QTimer whileItWaits;
        QObject::connect(&whileItWaits, &QTimer::timeout, [&] {
            if (stopGiven || !win::targetTurnHeld()) return;
            stopGiven = true;
            if (fromClient) {
                QTest::mouseClick(stop, Qt::LeftButton);
                return;
            }
            client = std::thread([&] {
                helpers::AutomationClient c(served_.socket());
                if (c.call("Stop_exe", 30s) == helpers::Heard::Reply) stopped = c.ret();
            });
        });
        const int status = runEventLoop([&] {
            tooLong.start(kWaitLimit);
            if (byStop) whileItWaits.start(10);
            if (!fromClient) {
                enter(*window, "wait");
                QApplication::exit(0);
                return;
            }
            client = std::thread([&] {
                helpers::AutomationClient c(served_.socket());
                if (c.call("Cmd_parse", 60s, QJsonArray{"wait"}) == helpers::Heard::Reply) waited = c.ret();
                answered = true;
            });
            QTimer* whenAnswered = new QTimer(frame);
            QObject::connect(whenAnswered, &QTimer::timeout, [&answered] {
                if (answered) QApplication::exit(0);
            });
            whenAnswered->start(10);
        });
        tooLong.stop();
        whileItWaits.stop();
        if (client.joinable()) client.join();
        QCOMPARE(status, 0);
        QVERIFY2(!endedByStop, byStop ? "the wait went on after the STOP"
                                      : "the wait went on after the target had stopped at the breakpoint");
        // The breakpoint set and the run started: a wait for a target that
        // never ran would end at once.
        QVERIFY2(!consoleHas(window->Model().console().lines(), "ERROR"), "a command of the case failed");
        if (fromClient) QVERIFY(waited.load() >= 0);
        if (fromClient && !byStop) QCOMPARE(waited.load(), 1);
        if (!fromClient && byStop) QCOMPARE(stopped.load(), 1);
        QTRY_COMPARE(frame->paneLabel(kRunStatePane)->text(), QStringLiteral(" MCU : STOP "));
        std::int32_t state = 0;
        QCOMPARE(VQB_Check_run(&state, 1), 1);
        QCOMPARE(state, kTargetStopped);
    }

    // A client lists memory through Cmd_parse over a slowed target; the
    // person's Stop on the tool bar ends the command line at once.
    void thePersonsStopEndsAClientsCommandLine() {
        std::string why;
        CMainFrame* frame = served_.start(why);
        QVERIFY2(frame, why.c_str());
        CScrWnd* window = scriptWindow(*frame);
        QVERIFY(window);
        QToolButton* stop = toolButton(*frame, kCmdStop);
        QVERIFY(stop);
        std::atomic<bool> answered{false};
        std::atomic<Clock::time_point> lineAnswered{};
        std::optional<qel::test::SlowedProcess> slowed;
        std::thread client;
        Clock::time_point clicked{};
        QTimer whileItLists;
        QObject::connect(&whileItLists, &QTimer::timeout, [&] {
            if (answered) {
                whileItLists.stop();
                QApplication::exit(0);
                return;
            }
            // Once the listing holds the target and Stop is drawn usable,
            // the person clicks it.
            if (clicked != Clock::time_point{} || !win::targetTurnHeld() || !stop->isEnabled()) return;
            clicked = Clock::now();
            QTest::mouseClick(stop, Qt::LeftButton);
        });
        const int status = runEventLoop([&] {
            slowed.emplace(desktop_.simulatorPid(), kSlowedRunning, kSlowedStopped);
            client = std::thread([&] {
                helpers::AutomationClient c(served_.socket());
                c.call("Cmd_parse", 120s, QJsonArray{kListing});
                lineAnswered = Clock::now();
                answered = true;
            });
            whileItLists.start(10);
        });
        slowed.reset();
        client.join();
        QCOMPARE(status, 0);
        QVERIFY2(clicked != Clock::time_point{}, "Stop was never usable while the client's command line ran");
        QVERIFY2(!listedToTheEnd(window->Model().console().lines()),
                 "the client's listing ran to its end after the person's Stop");
        QVERIFY2(lineAnswered.load() - clicked < kResponse,
                 (std::to_string(between(clicked, lineAnswered.load()).count()) +
                  " ms from the person's Stop to the command line's end")
                     .c_str());
    }
};

int runPersonAndClientsTests(int argc, char** argv) {
    PersonAndClients tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "person_and_clients_test.moc"
