// The person's Stop over the real start-up, the shipped settings and a
// slowed qelvarsim: the tool bar's Stop clicked while a client's Check_run
// waits on the link with the target running, or while the target runs on a
// slow link with nothing else going on, stops the target; clicked during a
// client's write on a slow link, it ends the write within a second; the STOP of the
// script window's box during a long listing ends the listing. In every case
// the stop is spent on what it stopped: after `reset` the next `si 600`
// runs all its steps and ends where it ends without any stop given.
#include "host/frame/app/core_functions.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/mainframe/status_panes.h"
#include "host/frame/views/vqb_tool_bar.h"
#include "host/srcwin/scr_wnd.h"
#include "host/srcwin/script_console.h"
#include "host/srcwin/script_window_model.h"
#include "host/srcwin/stop_dlg.h"
#include "platform/settings/private_profile.h"
#include "platform/window/target_turn.h"
#include "tests/host/gui/client_call.h"
#include "tests/host/gui/script_line.h"
#include "tests/host/gui/simulator_desktop.h"
#include "tests/host/gui/simulator_gui_tests.h"
#include "tests/support/slowed_process.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTest>

#include <array>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace qel::host::test {

namespace {

// The simulator held most of the time: every exchange waits in its pump.
constexpr auto kSlowLinkRunning = std::chrono::milliseconds(5);
constexpr auto kSlowLinkHeld = std::chrono::milliseconds(800);
// A link where every exchange of a write waits about a tenth of a second.
constexpr auto kWriteLinkRunning = std::chrono::milliseconds(5);
constexpr auto kWriteLinkHeld = std::chrono::milliseconds(100);
constexpr std::uint32_t kWriteArea = 0x300000;
constexpr int kWriteValues = 300;
// How long a stopped target may take to show stopped on that link.
constexpr int kStoppedWithinMs = 15000;
constexpr const char* kSteps = "si 600";
// The longest period of the run poll the settings take, in milliseconds.
constexpr int kLongestRunSampling = 10000;

QToolButton* barButtonOf(CMainFrame& frame, std::uint32_t id) {
    QAction* action = frame.action(id);
    return action ? qobject_cast<QToolButton*>(frame.mainToolBar()->widgetForAction(action)) : nullptr;
}

std::uint32_t programCounter() {
    std::uint32_t value = 0;
    return coreFunctions().IN1_Get_PC(&value) == 1 ? value : 0xFFFFFFFFu;
}

// The target's own answer, not the desktop's cache.
std::int32_t targetState() {
    std::int32_t state = 0;
    VQB_Check_run(&state, 1);
    return state;
}

// How long the thread or process whose scheduler statistics `file` holds
// has waited for a processor, in milliseconds; 0 where the system does not
// keep it.
qint64 heldOffMs(const std::string& file) {
    std::ifstream stat(file);
    unsigned long long running = 0;
    unsigned long long waiting = 0;
    if (!(stat >> running >> waiting)) return 0;
    return qint64(waiting / 1000000);
}

std::string linesFrom(const std::deque<std::string>& lines, std::size_t from = 0) {
    std::string text;
    for (std::size_t i = from; i < lines.size(); ++i) text += lines[i] + "\n";
    return text;
}

}  // namespace

class PersonsStop : public QObject {
    Q_OBJECT

private:
    SimulatorDesktop desktop_{"qelvar-persons-stop-"};
    std::unique_ptr<DesktopStartup> startup_;
    CScrWnd* window_ = nullptr;
    // Where `si 600` after `reset` ends when nothing stops it.
    std::uint32_t wholeSteps_ = 0;

    CMainFrame& frame() { return *startup_->frame(); }

    bool open(std::string& why) {
        startup_ = desktop_.startedOnScreen(why);
        if (!startup_) return false;
        if (!frame().router().run(kCmdScriptWindow)) return false;
        window_ = CScrWnd::Current();
        if (!window_) return false;
        enter(*window_, "reset");
        enter(*window_, kSteps);
        wholeSteps_ = programCounter();
        enter(*window_, "reset");
        return true;
    }

    // After `reset`, the steps all run: no stop given before cuts them.
    void stepsRunWhole() {
        const std::size_t from = window_->Model().console().lines().size();
        enter(*window_, "reset");
        enter(*window_, kSteps);
        const auto& lines = window_->Model().console().lines();
        QVERIFY2(linesFrom(lines, from).find("ERROR") == std::string::npos, linesFrom(lines, from).c_str());
        QCOMPARE(programCounter(), wholeSteps_);
    }

private slots:
    void initTestCase() {
        if (!desktop_.buildProgram()) QSKIP("gcc -m32 is not usable here");
    }
    void init() {
        desktop_.adjustSettings = nullptr;
        desktop_.begin();
    }
    void cleanup() {
        if (startup_) startup_->ExitInstance();
        startup_.reset();
        window_ = nullptr;
        desktop_.end();
    }

    // The person clicks Stop while a client's Check_run waits on the link.
    void theToolBarStopDuringAClientsLinkWaitStopsTheTarget() {
        // A Check_run that comes while the run poll's own question is out is
        // answered from what the core knows, without the link: the poll asks
        // at its longest period, so that the client's question is the one out.
        desktop_.adjustSettings = [](const std::filesystem::path& file) {
            settings::PrivateProfile(file).putInt("RUNMODE", "TIME", kLongestRunSampling);
        };
        std::string why;
        QVERIFY2(open(why), why.c_str());
        QToolButton* stop = barButtonOf(frame(), kCmdStop);
        QVERIFY(stop);
        // The typed line holds the target until the run has begun; the
        // first work after it is the poll's first question, and the next
        // comes a period later, after this case.
        bool runBegun = false;
        bool polling = false;
        bool polled = false;
        const win::TargetTurnListener turns([&] { polling = runBegun; },
                                            [&] { polled = polled || polling; });
        enter(*window_, "g");
        runBegun = true;
        QTRY_VERIFY(stop->isEnabled());
        QTRY_VERIFY(polled && !win::targetTurnHeld());
        ClientCall client(*startup_);
        QVERIFY2(client.why().empty(), client.why().c_str());
        // The target answers nothing until the person has clicked: the
        // client's question surely waits on the link then. The rest runs on
        // the slow link.
        std::optional<qel::test::HeldProcess> held(std::in_place, desktop_.simulatorPid());
        std::optional<qel::test::SlowedProcess> slowed;
        client.start("Check_run", {}, std::chrono::seconds(60));
        bool clicked = false;
        QTimer whileItWaits;
        QObject::connect(&whileItWaits, &QTimer::timeout, [&] {
            if (clicked || !client.asked() || client.answered() || !win::targetTurnHeld()) return;
            clicked = true;
            QTest::mouseClick(stop, Qt::LeftButton);
            held.reset();
            slowed.emplace(desktop_.simulatorPid(), kSlowLinkRunning, kSlowLinkHeld);
        });
        whileItWaits.start(5);
        QCOMPARE(client.runUntilAnswered(), 0);
        whileItWaits.stop();
        held.reset();
        QCOMPARE(client.heard(), helpers::Heard::Reply);
        QVERIFY2(clicked, "the client's call never waited on the link");
        QTRY_VERIFY_WITH_TIMEOUT(frame().paneLabel(kRunStatePane)->text() == QString::fromLatin1(kStopText),
                                 kStoppedWithinMs);
        slowed.reset();
        QCOMPARE(targetState(), kTargetStopped);
        saveMainWindowWith(frame(), *window_, QStringLiteral("stop-during-client-link-wait.png"));
        stepsRunWhole();
    }

    // Go, then Stop on the tool bar 2 s later, three times, on a link
    // where the simulator is held 800 ms of every 805.
    void theToolBarStopStopsATargetRunningOnASlowLink() {
        std::string why;
        QVERIFY2(open(why), why.c_str());
        QToolButton* go = barButtonOf(frame(), kCmdGo);
        QToolButton* stop = barButtonOf(frame(), kCmdStop);
        QVERIFY(go && stop);
        for (int round = 0; round < 3; ++round) {
            QTRY_VERIFY(go->isEnabled());
            std::optional<qel::test::SlowedProcess> slowed;
            slowed.emplace(desktop_.simulatorPid(), kSlowLinkRunning, kSlowLinkHeld);
            QTest::mouseClick(go, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(stop->isEnabled(), kStoppedWithinMs);
            QTest::qWait(2000);
            QVERIFY(stop->isEnabled());
            // Clicked while the run poll's query waits for its reply, where
            // most of the time goes on this link.
            bool clicked = false;
            QTimer whileItPolls;
            QObject::connect(&whileItPolls, &QTimer::timeout, [&] {
                if (clicked || !win::targetTurnHeld()) return;
                clicked = true;
                QTest::mouseClick(stop, Qt::LeftButton);
            });
            whileItPolls.start(5);
            QCOMPARE(loopUntil([&] { return clicked; }, std::chrono::seconds(30), "a run poll's query, for the click on Stop"), 0);
            const auto shown = [&] { return frame().paneLabel(kRunStatePane)->text(); };
            (void)QTest::qWaitFor([&] { return shown() == QString::fromLatin1(kStopText); }, kStoppedWithinMs);
            // Read before the target is asked below: that question would
            // bring the stop to the pane itself.
            const QString seen = shown();
            slowed.reset();
            const std::int32_t state = targetState();
            const QString what =
                QStringLiteral("round %1: the pane shows \"%2\", the target says %3").arg(round).arg(seen).arg(state);
            QVERIFY2(seen == QString::fromLatin1(kStopText) && state == kTargetStopped, qPrintable(what));
        }
        saveMainWindowWith(frame(), *window_, QStringLiteral("stop-on-slow-link.png"));
        stepsRunWhole();
    }

    // A client writes 300 values over a slow link, where the write would take
    // half a minute; the person clicks Stop while it waits on the link. The
    // write ends within a second, the values after it unwritten, and the
    // client's DispErrMsg then shows the write's own error, whatever the
    // windows did on the work's end (at the start code, where the PC has no
    // scope, their refresh fails).
    void theToolBarStopEndsAClientsWriteOnASlowLink_data() {
        QTest::addColumn<bool>("inMain");
        QTest::newRow("the PC at the start code") << false;
        QTest::newRow("the PC in main") << true;
    }
    void theToolBarStopEndsAClientsWriteOnASlowLink() {
        QFETCH(bool, inMain);
        std::string why;
        QVERIFY2(open(why), why.c_str());
        QToolButton* stop = barButtonOf(frame(), kCmdStop);
        QVERIFY(stop);
        if (inMain) {
            std::uint32_t main = 0;
            QCOMPARE(coreFunctions().LOAD_SymToVal(1, "main", &main), 1);
            QCOMPARE(coreFunctions().IN1_Put_PC(main), 1);
        }
        const std::array<std::uint8_t, kWriteValues> zeros{};
        QCOMPARE(coreFunctions().IN1_Put_Mem(kWriteArea, kWriteValues, zeros.data()), 1);
        ClientCall client(*startup_);
        QVERIFY2(client.why().empty(), client.why().c_str());
        QJsonArray values;
        for (int i = 0; i < kWriteValues; ++i) values.append(i % 255 + 1);
        // The target answers nothing until the person has clicked: however
        // long a busy machine takes to show the write under way with Stop
        // enabled, the write is still waiting on the link then. The rest
        // runs on the slow link.
        std::optional<qel::test::HeldProcess> holding(std::in_place, desktop_.simulatorPid());
        std::optional<qel::test::SlowedProcess> slowed;
        client.start("Put_Mem_Array", {int(kWriteArea), kWriteValues, 1, values}, std::chrono::seconds(120));
        QElapsedTimer sinceClick;
        // The time a busy machine keeps the desktop's thread or the target
        // off a processor after the click is the machine's, not the write's.
        const std::string desktopStat = "/proc/thread-self/schedstat";
        const std::string targetStat = "/proc/" + std::to_string(desktop_.simulatorPid()) + "/schedstat";
        qint64 heldOffAtClick = 0;
        QTimer whileItWrites;
        QObject::connect(&whileItWrites, &QTimer::timeout, [&] {
            if (sinceClick.isValid() || !client.asked() || client.answered() || !win::targetTurnHeld()) return;
            if (!stop->isEnabled()) return;
            heldOffAtClick = heldOffMs(desktopStat) + heldOffMs(targetStat);
            sinceClick.start();
            QTest::mouseClick(stop, Qt::LeftButton);
            holding.reset();
            slowed.emplace(desktop_.simulatorPid(), kWriteLinkRunning, kWriteLinkHeld);
        });
        whileItWrites.start(5);
        // The windows' asking what they offer once the write has ended: the
        // write holds the target's turn from before the click to its end.
        int passesAfter = 0;
        const QMetaObject::Connection passes =
            QObject::connect(&frame(), &CMainFrame::commandsUpdating, [&] {
                if (sinceClick.isValid() && !win::targetTurnHeld()) ++passesAfter;
            });
        QCOMPARE(client.runUntilAnswered(), 0);
        whileItWrites.stop();
        const qint64 took = sinceClick.isValid() ? sinceClick.elapsed() : -1;
        const qint64 heldOff = heldOffMs(desktopStat) + heldOffMs(targetStat) - heldOffAtClick;
        slowed.reset();
        holding.reset();
        QVERIFY2(sinceClick.isValid(), "the person never saw the client's write under way with Stop enabled");
        QVERIFY2(took - heldOff < 1000,
                 qPrintable(QStringLiteral("the write ended %1 ms after the person's Stop, the desktop and the target "
                                           "held off a processor for %2 ms of them")
                                .arg(took)
                                .arg(heldOff)));
        std::array<std::uint8_t, kWriteValues> held{};
        QCOMPARE(coreFunctions().IN1_Get_MemNC(kWriteArea, kWriteValues, held.data()), 1);
        QCOMPARE(int(held.back()), 0);
        QTRY_VERIFY2(passesAfter > 0, "no update of the windows' commands after the write");
        QObject::disconnect(passes);
        const std::size_t boxesBefore = desktop_.ui().callsOf(ui::UiCall::Kind::MessageBox).size();
        client.start("DispErrMsg", {}, std::chrono::seconds(30));
        QCOMPARE(client.runUntilAnswered(), 0);
        const auto boxes = desktop_.ui().callsOf(ui::UiCall::Kind::MessageBox);
        QVERIFY2(boxes.size() > boxesBefore, "DispErrMsg showed no box");
        const std::string shown = boxes.back().text;
        QVERIFY2(shown.rfind("ERROR 16390: The writing has stopped as your request after ", 0) == 0, shown.c_str());
        stepsRunWhole();
    }

    // The box's STOP during `db 0,ffffff`.
    void aStopOnTheBoxDuringAListingLeavesTheNextStepWhole() {
        std::string why;
        QVERIFY2(open(why), why.c_str());
        bool stopped = false;
        QElapsedTimer shown;
        QTimer whileItLists;
        QObject::connect(&whileItLists, &QTimer::timeout, [&] {
            CStopDlg* box = window_->StopDialog();
            if (stopped || !box || !box->isVisible()) return;
            if (!shown.isValid()) shown.start();
            if (!shown.hasExpired(500)) return;
            stopped = true;
            box->StopButton()->click();
        });
        QElapsedTimer listing;
        QTimer::singleShot(0, [&] {
            whileItLists.start(20);
            listing.start();
            enter(*window_, "db 0,ffffff");
            whileItLists.stop();
            QApplication::exit(0);
        });
        QCOMPARE(runBoundedLoop(std::chrono::minutes(1), "the listing ended by the box's STOP", kNeverEnded), 0);
        QVERIFY(stopped);
        // Ended by its STOP, long before its last line.
        QVERIFY2(listing.elapsed() < 10000, qPrintable(QStringLiteral("the listing took %1 ms").arg(listing.elapsed())));
        stepsRunWhole();
    }
};

int runPersonsStopTests(int argc, char** argv) {
    PersonsStop tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "persons_stop_test.moc"
