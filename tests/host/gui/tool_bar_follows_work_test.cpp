// The main window's tool bar while target work runs, over the real
// start-up, the shipped settings and qelvarsim.
//
// Long work: qelvarsim slowed so that every read waits for its reply, a
// client sends Cmd_parse("db 0,7ff") over the automation socket while the
// person touches nothing, clicks the greyed Go once, or presses the keys of
// Go, Step and Reset. Once the command line has run for a moment, Go, Step,
// Over, Return and Reset are drawn greyed to its end, whether or not the
// person did anything, and usable again within a second of its end; Stop is
// usable while it runs. Each key pressed meanwhile, and the click on the
// greyed Go, is refused with a beep and the running-target answer on the
// status bar, and the target stays where it was.
//
// Stop: over a running target it is drawn usable, and its button or Debug >
// Stop given while a client reads over a slowed link stops the target, the
// menu closed; given on its key with nothing to stop, it says so on the
// status bar.
//
// Short work: a client's 200 reads one after another leave the tool bar's
// buttons as they are drawn, not greyed and back at each read; and a click
// on Go or Go's key while one read waits for the held simulator, Go drawn
// usable, waits for the read and runs the target once it is over, with no
// beep and no running-target answer.
#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/mainframe/commands_follow_work.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/mainframe/main_frame_support.h"
#include "host/frame/app/run_state.h"
#include "host/frame/mainframe/status_panes.h"
#include "host/frame/shortcuts/shortcut_keys.h"
#include "host/frame/views/vqb_tool_bar.h"
#include "host/srcwin/scr_wnd.h"
#include "host/srcwin/script_console.h"
#include "host/srcwin/script_window_model.h"
#include "platform/window/target_turn.h"
#include "tests/host/gui/client_call.h"
#include "tests/host/gui/simulator_desktop.h"
#include "tests/host/gui/simulator_gui_tests.h"
#include "tests/support/slowed_process.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qel::host::test {

namespace {

constexpr const char* kRunningAnswer = "Can't execute that command, when the target program is running.";
// What needs the target stopped, and what stops it.
constexpr std::uint32_t kRunCommands[] = {kCmdGo, kCmdStep, kCmdOver, kCmdReturn, kCmdReset};
// How soon after the command line's end the bar is usable again.
constexpr auto kBackWithin = std::chrono::seconds(1);
// From when on long work is sure to show greyed: the bar waits about a
// tenth of a second, this leaves room for a loaded machine.
constexpr auto kGreyedBy = std::chrono::milliseconds(400);
// No work is greyed before it has held the target for about a tenth of a
// second; a loaded machine only makes it later.
constexpr auto kNeverGreyedBefore = std::chrono::milliseconds(100);
// Reads enough that one comes to the person before the bar's delay even
// where a busy machine lets most of them wait longer; each a few
// milliseconds when idle.
constexpr int kShortReads = 100;
constexpr auto kReadsWithin = std::chrono::seconds(60);

using Clock = std::chrono::steady_clock;

enum class Touch { Nothing, ClickOnGo, RunKeys };

// Counts what would be drawn again of the buttons: each change of their
// usable state and each paint; and when one was greyed.
class ButtonChanges : public QObject {
public:
    explicit ButtonChanges(const std::vector<QToolButton*>& buttons) {
        for (QToolButton* button : buttons) button->installEventFilter(this);
    }
    int enabledChanges = 0;
    int paints = 0;
    std::vector<Clock::time_point> greyings;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange) {
            ++enabledChanges;
            if (auto* button = qobject_cast<QToolButton*>(watched); button && !button->isEnabled())
                greyings.push_back(Clock::now());
        } else if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

QToolButton* buttonOf(CMainFrame& frame, std::uint32_t id) {
    QAction* action = frame.action(id);
    return action ? qobject_cast<QToolButton*>(frame.mainToolBar()->widgetForAction(action)) : nullptr;
}

// The buttons that need the target stopped, drawn usable or not, and Stop.
struct Bar {
    std::vector<QToolButton*> run;
    QToolButton* stop = nullptr;

    bool complete() const {
        for (QToolButton* button : run)
            if (!button) return false;
        return stop != nullptr;
    }
    bool runUsable() const {
        for (QToolButton* button : run)
            if (!button->isEnabled()) return false;
        return true;
    }
    bool runGreyed() const {
        for (QToolButton* button : run)
            if (button->isEnabled()) return false;
        return true;
    }
};

// Go, Step and Reset on F5, F8 and F9, as the person binds them on the
// Shortcut Key page.
struct BoundKey {
    Qt::Key key;
    std::uint16_t virtualKey;
    std::uint32_t command;
};
constexpr BoundKey kBoundKeys[] = {{Qt::Key_F5, 0x74, kCmdGo}, {Qt::Key_F8, 0x77, kCmdStep}, {Qt::Key_F9, 0x78, kCmdReset}};

void bindRunKeys() {
    ShortcutKeys& keys = vqbApp().Shortcuts();
    for (const BoundKey& bound : kBoundKeys)
        keys.table()[bound.virtualKey] = CAccelData(std::uint16_t(bound.command), 128, bound.virtualKey, 0, 0x003F0000);
    keys.BuildAccelTable();
}

}  // namespace

class ToolBarFollowsWork : public QObject {
    Q_OBJECT

private:
    SimulatorDesktop desktop_{"qelvar-tool-bar-follows-work-"};

private slots:
    void initTestCase() {
        if (!desktop_.buildProgram()) QSKIP("gcc -m32 is not usable here");
    }
    void init() { desktop_.begin(); }
    void cleanup() { desktop_.end(); }

    void theBarFollowsAClientsCommandLine_data() {
        QTest::addColumn<int>("touch");
        QTest::addRow("the person touches nothing") << int(Touch::Nothing);
        QTest::addRow("the person clicks the greyed Go") << int(Touch::ClickOnGo);
        QTest::addRow("the person presses the keys of Go, Step and Reset") << int(Touch::RunKeys);
    }
    void theBarFollowsAClientsCommandLine() {
        QFETCH(int, touch);
        const Touch person = Touch(touch);
        std::string why;
        // The keys of the main window's table reach it while it is active.
        auto startup = desktop_.startedOnScreen(why, true);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        QVERIFY(frame.router().run(kCmdScriptWindow));
        CScrWnd* window = CScrWnd::Current();
        QVERIFY(window);
        Bar bar;
        for (const std::uint32_t id : kRunCommands) bar.run.push_back(buttonOf(frame, id));
        bar.stop = buttonOf(frame, kCmdStop);
        QVERIFY2(bar.complete(), "the tool bar lacks one of Go, Step, Over, Return, Reset, Stop");
        QTRY_VERIFY(bar.runUsable());
        QVERIFY(!bar.stop->isEnabled());
        const QImage goUsable = bar.run.front()->grab().toImage();
        if (person == Touch::RunKeys) {
            bindRunKeys();
            QCOMPARE(frame.shortcuts().size(), std::size(kBoundKeys));
        }
        std::uint32_t pcBefore = 0;
        QCOMPARE(coreFunctions().IN1_Get_PC(&pcBefore), 1);
        const std::size_t beepsBefore = desktop_.ui().callsOf(ui::UiCall::Kind::Beep).size();

        ClientCall client(*startup);
        QVERIFY2(client.why().empty(), client.why().c_str());
        std::optional<qel::test::SlowedProcess> slowed;
        slowed.emplace(desktop_.simulatorPid(), kSlowedRunning, kSlowedStopped);
        client.start("Cmd_parse", QJsonArray{QStringLiteral("db 0,7ff")}, std::chrono::seconds(90));

        // Sampled while the command line runs, from a moment after its
        // first read on.
        bool begun = false;
        QElapsedTimer sinceBegun;
        bool ended = false;
        int samples = 0;
        int usableWhileRunning = 0;
        int stopGreyedWhileRunning = 0;
        bool touched = false;
        QImage goWhileRunning;
        QString statusAfterTouch;
        QElapsedTimer sinceEnd;
        QTimer sample;
        QObject::connect(&sample, &QTimer::timeout, [&] {
            const bool running = window->Model().console().busy();
            if (!begun) {
                begun = running && win::targetTurnHeld();
                if (begun) sinceBegun.start();
                return;
            }
            if (!running) {
                if (!ended) sinceEnd.start();
                ended = true;
                return;
            }
            if (!sinceBegun.hasExpired(std::chrono::milliseconds(kGreyedBy).count())) return;
            ++samples;
            if (!bar.runGreyed()) ++usableWhileRunning;
            if (!bar.stop->isEnabled()) ++stopGreyedWhileRunning;
            if (samples == 5) goWhileRunning = bar.run.front()->grab().toImage();
            if (samples != 10 || touched) return;
            touched = true;
            switch (person) {
                case Touch::Nothing: break;
                case Touch::ClickOnGo: QTest::mouseClick(bar.run.front(), Qt::LeftButton); break;
                case Touch::RunKeys:
                    for (const BoundKey& bound : kBoundKeys) QTest::keyClick(&frame, bound.key);
                    break;
            }
            statusAfterTouch = frame.statusBar()->currentMessage();
        });
        sample.start(20);
        QCOMPARE(client.runUntilAnswered(), 0);
        slowed.reset();
        QCOMPARE(client.heard(), helpers::Heard::Reply);
        QVERIFY2(begun && samples > 10, "the command line ended before the bar could be seen");
        QVERIFY(touched);

        // Greyed all the while, whatever the person did; Stop usable.
        QCOMPARE(usableWhileRunning, 0);
        QCOMPARE(stopGreyedWhileRunning, 0);
        QVERIFY2(goWhileRunning != goUsable, "Go is drawn the same greyed as usable");
        // Usable again within a second of the end, Stop greyed.
        if (!ended) sinceEnd.start();
        while (!bar.runUsable() && !sinceEnd.hasExpired(std::chrono::milliseconds(kBackWithin * 5).count()))
            QTest::qWait(10);
        const qint64 backAfter = sinceEnd.elapsed();
        sample.stop();
        saveMainWindowWith(frame, *window, QStringLiteral("tool-bar-after-command-line-%1.png").arg(touch));
        QVERIFY2(bar.runUsable(), "Go, Step, Over, Return or Reset stayed greyed after the command line");
        QVERIFY2(backAfter < std::chrono::milliseconds(kBackWithin).count(),
                 qPrintable(QStringLiteral("usable %1 ms after the end").arg(backAfter)));
        QTRY_VERIFY(!bar.stop->isEnabled());
        QCOMPARE(frame.paneLabel(kRunStatePane)->text(), QString::fromLatin1(kStopText));

        const std::size_t beeps = desktop_.ui().callsOf(ui::UiCall::Kind::Beep).size() - beepsBefore;
        // Each refused, and said so; nothing ran.
        if (person == Touch::Nothing) {
            QCOMPARE(beeps, std::size_t(0));
        } else {
            QCOMPARE(beeps, person == Touch::RunKeys ? std::size(kBoundKeys) : std::size_t(1));
            QCOMPARE(statusAfterTouch, QString::fromLatin1(kRunningAnswer));
        }
        std::uint32_t pcAfter = 0;
        QCOMPARE(coreFunctions().IN1_Get_PC(&pcAfter), 1);
        QCOMPARE(pcAfter, pcBefore);
        // The bar works again: Go's button starts the target.
        QTest::mouseClick(bar.run.front(), Qt::LeftButton);
        QTRY_COMPARE(frame.paneLabel(kRunStatePane)->text(), QString::fromLatin1(kRunText));
        QCOMPARE(startup->ExitInstance(), 0);
    }

    void aStreamOfShortReadsLeavesTheBarAlone() {
        std::string why;
        auto startup = desktop_.startedOnScreen(why);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        Bar bar;
        for (const std::uint32_t id : kRunCommands) bar.run.push_back(buttonOf(frame, id));
        bar.stop = buttonOf(frame, kCmdStop);
        QVERIFY2(bar.complete(), "the tool bar lacks one of Go, Step, Over, Return, Reset, Stop");
        QTRY_VERIFY(bar.runUsable());
        // Whatever the start-up left to draw is drawn first.
        QApplication::sendPostedEvents();
        const QList<QToolButton*> all = frame.mainToolBar()->findChildren<QToolButton*>();
        const ButtonChanges changes(std::vector<QToolButton*>(all.begin(), all.end()));

        // A read may grey the bar only where it held the turn past the
        // delay: where the scheduler of a loaded machine held it that long.
        // Work that starts again before the desktop has looked at the last
        // one's end is one stretch with it, as a busy machine's loop may not
        // look between two reads; each read is asked only once the desktop
        // has seen the one before end, so that each stands alone.
        ClientCall client(*startup);
        const auto endSeen = [&frame] {
            const auto deadline = Clock::now() + std::chrono::seconds(10);
            for (bool seen = false; Clock::now() < deadline;) {
                QMetaObject::invokeMethod(
                    &frame, [] { return !CommandsFollowWork::workHolds(); }, Qt::BlockingQueuedConnection, &seen);
                if (seen) return true;
            }
            return false;
        };
        QVERIFY2(client.why().empty(), client.why().c_str());
        std::atomic<int> readsAnswered{0};
        std::atomic<bool> done{false};
        std::vector<std::pair<Clock::time_point, Clock::time_point>> longReads;
        std::thread reader([&] {
            helpers::AutomationClient c(client.socket());
            for (int call = 0; call < 200; ++call) {
                const auto asked = Clock::now();
                const auto heard = c.call("Get_Mem", std::chrono::seconds(30), QJsonArray{0x400 + call, 1});
                const auto answered = Clock::now();
                if (answered - asked >= kNeverGreyedBefore) longReads.emplace_back(asked, answered);
                if (heard != helpers::Heard::Reply) break;
                if (c.ret() == 1) ++readsAnswered;
                if (!endSeen()) break;
            }
            done = true;
        });
        const int status = loopUntil([&] { return done.load(); }, std::chrono::minutes(2), "the client's 200 reads");
        reader.join();
        QCOMPARE(status, 0);
        QCOMPARE(readsAnswered.load(), 200);
        QTRY_VERIFY(!CommandsFollowWork::workHolds());
        QApplication::sendPostedEvents();
        QVERIFY(bar.runUsable());
        if (longReads.empty()) {
            QCOMPARE(changes.enabledChanges, 0);
            QCOMPARE(changes.paints, 0);
        }
        for (const Clock::time_point greyed : changes.greyings) {
            const bool late = std::any_of(longReads.begin(), longReads.end(), [&](const auto& read) {
                return greyed - read.first >= kNeverGreyedBefore && greyed <= read.second;
            });
            QVERIFY2(late, "a read greyed the bar before it had held the target for a tenth of a second");
        }
        QCOMPARE(startup->ExitInstance(), 0);
    }

    // Stop on a key of the person's with the target stopped and nothing
    // under way: drawn greyed, it says why it stops nothing.
    void aStopWithNothingToStopSaysSo() {
        std::string why;
        auto startup = desktop_.startedOnScreen(why, true);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        QToolButton* stop = buttonOf(frame, kCmdStop);
        QVERIFY(stop);
        QTRY_VERIFY(buttonOf(frame, kCmdGo)->isEnabled());
        QVERIFY(!stop->isEnabled());
        constexpr std::uint16_t kF6 = 0x75;
        ShortcutKeys& keys = vqbApp().Shortcuts();
        keys.table()[kF6] = CAccelData(std::uint16_t(kCmdStop), 128, kF6, 0, 0x00400000);
        keys.BuildAccelTable();
        std::uint32_t clock = 1000;
        frame.setClock([&clock] { return clock; });
        const std::size_t beepsBefore = desktop_.ui().callsOf(ui::UiCall::Kind::Beep).size();
        QTest::keyClick(&frame, Qt::Key_F6);
        QCOMPARE(desktop_.ui().callsOf(ui::UiCall::Kind::Beep).size() - beepsBefore, std::size_t(1));
        QCOMPARE(frame.statusBar()->currentMessage(), QStringLiteral("The target program is not running."));
        QCOMPARE(frame.paneLabel(kRunStatePane)->text(), QString::fromLatin1(kStopText));
        QCOMPARE(startup->ExitInstance(), 0);
    }

    // Stop drawn usable over a running target, given by the tool bar's
    // button or by Debug > Stop while a client reads one value after
    // another over a slowed link: the target stops, the menu closes.
    void aUsableStopStopsTheTargetUnderAClientsReads_data() {
        QTest::addColumn<bool>("byMenu");
        QTest::addRow("the tool bar's Stop") << false;
        QTest::addRow("Debug > Stop") << true;
    }
    void aUsableStopStopsTheTargetUnderAClientsReads() {
        QFETCH(bool, byMenu);
        std::string why;
        auto startup = desktop_.startedOnScreen(why, true);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        QToolButton* go = buttonOf(frame, kCmdGo);
        QToolButton* stop = buttonOf(frame, kCmdStop);
        QVERIFY(go && stop);
        QTRY_VERIFY(go->isEnabled());
        QTest::mouseClick(go, Qt::LeftButton);
        QTRY_COMPARE(frame.paneLabel(kRunStatePane)->text(), QString::fromLatin1(kRunText));
        QTRY_VERIFY(stop->isEnabled());

        ClientCall client(*startup);
        QVERIFY2(client.why().empty(), client.why().c_str());
        std::optional<qel::test::SlowedProcess> slowed;
        slowed.emplace(desktop_.simulatorPid(), kSlowedRunning, kSlowedStopped);
        std::atomic<bool> stopReading{false};
        std::atomic<bool> clientDone{false};
        std::atomic<int> answers{0};
        std::thread reader([&] {
            helpers::AutomationClient c(client.socket());
            for (int call = 0; !stopReading; ++call) {
                if (c.call("Get_Mem", std::chrono::seconds(30), QJsonArray{0x2000 + (call % 1024) * 4, 4}) !=
                    helpers::Heard::Reply)
                    break;
                ++answers;
            }
            clientDone = true;
        });
        // Given once the reads flow, from inside one when it holds the target.
        bool given = false;
        bool menuOpenAfter = false;
        QString failure;
        QTimer person;
        QObject::connect(&person, &QTimer::timeout, [&] {
            if (given || answers < 3) return;
            given = true;
            if (!stop->isEnabled()) {
                failure = QStringLiteral("Stop was greyed over the running target");
                return;
            }
            if (!byMenu) {
                QTest::mouseClick(stop, Qt::LeftButton);
                return;
            }
            QMenu* debug = nullptr;
            for (QAction* item : frame.menuBar()->actions())
                if (item->menu() && item->text().remove(QLatin1Char('&')) == QStringLiteral("Debug")) debug = item->menu();
            if (!debug) {
                failure = QStringLiteral("no Debug menu");
                return;
            }
            debug->popup(frame.mapToGlobal(QPoint(10, 10)));
            QAction* item = frame.action(kCmdStop);
            if (!item || !item->isEnabled()) {
                failure = QStringLiteral("Debug > Stop was greyed over the running target");
                debug->close();
                return;
            }
            QTest::mouseClick(debug, Qt::LeftButton, {}, debug->actionGeometry(item).center());
            menuOpenAfter = QApplication::activePopupWidget() != nullptr;
        });
        person.start(10);
        const int status = loopUntil(
            [&] {
                return !failure.isEmpty() || (given && frame.paneLabel(kRunStatePane)->text() == kStopText);
            },
            std::chrono::minutes(1), "the target to stop after the person's Stop");
        person.stop();
        stopReading = true;
        const int drained = loopUntil([&] { return clientDone.load(); }, std::chrono::minutes(1), "the client's last read");
        if (drained != 0) qFatal("the client's last read never ended; the reader cannot be left running");
        reader.join();
        slowed.reset();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(status, 0);
        QVERIFY2(!menuOpenAfter, "the menu stayed open after the click on Stop");
        QCOMPARE(checkRun(true), kTargetStopped);
        QTRY_VERIFY(!stop->isEnabled());
        QTRY_VERIFY(go->isEnabled());
        QCOMPARE(startup->ExitInstance(), 0);
    }

    void aTouchDuringAClientsReadActsOnceItIsOver_data() {
        QTest::addColumn<int>("touch");
        QTest::addRow("a click on Go") << int(Touch::ClickOnGo);
        QTest::addRow("Go's key") << int(Touch::RunKeys);
    }
    void aTouchDuringAClientsReadActsOnceItIsOver() {
        QFETCH(int, touch);
        const Touch person = Touch(touch);
        std::string why;
        auto startup = desktop_.startedOnScreen(why, true);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        QToolButton* go = buttonOf(frame, kCmdGo);
        QVERIFY(go);
        QTRY_VERIFY(go->isEnabled());
        if (person == Touch::RunKeys) bindRunKeys();
        const std::size_t beepsBefore = desktop_.ui().callsOf(ui::UiCall::Kind::Beep).size();

        // Each read of a block not read before, so that it asks the target;
        // the simulator is held from the read's start, so that the read
        // waits in the link's pump, and the person acts from there while Go
        // is still drawn usable. A read the cache answered, over before the
        // person could act, is followed by another; so is one whose pump a
        // busy machine ran only after the bar's delay, Go greyed by then:
        // the person touches nothing in it, and the next read waits until
        // Go is drawn usable again (a read begun before would go on the
        // greyed stretch).
        ClientCall client(*startup);
        QVERIFY2(client.why().empty(), client.why().c_str());
        std::atomic<bool> reading{false};
        std::atomic<bool> done{false};
        std::atomic<int> lastRet{-1};
        std::atomic<bool> touched{false};
        int heldReads = 0;
        int greyedFirst = 0;
        std::atomic<bool> greyedUntilBack{false};
        QTimer barBack;
        QObject::connect(&barBack, &QTimer::timeout, [&] {
            if (greyedUntilBack && go->isEnabled()) greyedUntilBack = false;
        });
        barBack.start(10);
        QString statusAfterTouch;
        // The answer's time is counted on the frame's clock, held still here
        // until the case moves it.
        std::uint32_t clock = 1000;
        frame.setClock([&clock] { return clock; });
        std::optional<qel::test::HeldProcess> held;
        const pid_t simulator = desktop_.simulatorPid();
        const win::TargetTurnListener turns(
            [&] {
                if (touched || !reading || held) return;
                held.emplace(simulator);
                QTimer::singleShot(0, [&] {
                    if (!touched && win::targetTurnHeld()) ++heldReads;
                    if (!touched && win::targetTurnHeld() && !go->isEnabled()) {
                        ++greyedFirst;
                        greyedUntilBack = true;
                    }
                    if (!touched && win::targetTurnHeld() && go->isEnabled()) {
                        touched = true;
                        if (person == Touch::ClickOnGo) QTest::mouseClick(go, Qt::LeftButton);
                        else QTest::keyClick(&frame, kBoundKeys[0].key);
                        statusAfterTouch = frame.statusBar()->currentMessage();
                    }
                    held.reset();
                });
            },
            {});
        std::thread reader([&] {
            helpers::AutomationClient c(client.socket());
            for (int call = 0; call < kShortReads && !touched; ++call) {
                reading = true;
                const auto heard = c.call("Get_Mem", std::chrono::seconds(30), QJsonArray{0x2000 + call * 0x200, 1});
                reading = false;
                lastRet = heard == helpers::Heard::Reply ? c.ret() : -1;
                if (heard != helpers::Heard::Reply) break;
                const auto backBy = Clock::now() + std::chrono::seconds(10);
                while (greyedUntilBack && Clock::now() < backBy) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            done = true;
        });
        const int status = loopUntil([&] { return done.load(); }, kReadsWithin, "the reads to end");
        reader.join();
        held.reset();
        QCOMPARE(status, 0);
        QVERIFY2(touched, qPrintable(QStringLiteral("no read waited for the target with Go drawn usable: %1 of %2 "
                                                    "reads waited, Go greyed in %3 before the touch")
                                         .arg(heldReads)
                                         .arg(kShortReads)
                                         .arg(greyedFirst)));
        QCOMPARE(lastRet.load(), 1);
        saveMainWindowWith(frame, frame, QStringLiteral("tool-bar-touch-during-short-work-%1.png").arg(touch));

        // Touched while Go was drawn usable, what the person did waited for
        // the read and was then carried out: the target runs, with no beep
        // and no running-target answer, untrue while it stood still.
        QCOMPARE(desktop_.ui().callsOf(ui::UiCall::Kind::Beep).size() - beepsBefore, std::size_t(0));
        QVERIFY2(statusAfterTouch != QString::fromLatin1(kRunningAnswer),
                 "the touch under a client's read was refused as if the target ran");
        QTRY_COMPARE(frame.paneLabel(kRunStatePane)->text(), QString::fromLatin1(kRunText));
        QToolButton* stop = buttonOf(frame, kCmdStop);
        QVERIFY(stop);
        QTRY_VERIFY(stop->isEnabled());
        QVERIFY2(frame.statusBar()->currentMessage() != QString::fromLatin1(kRunningAnswer),
                 qPrintable(frame.statusBar()->currentMessage()));
        QTest::mouseClick(stop, Qt::LeftButton);
        QTRY_COMPARE(frame.paneLabel(kRunStatePane)->text(), QString::fromLatin1(kStopText));
        QTRY_VERIFY(go->isEnabled());
        QCOMPARE(startup->ExitInstance(), 0);
    }
};

int runToolBarFollowsWorkTests(int argc, char** argv) {
    ToolBarFollowsWork tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "tool_bar_follows_work_test.moc"
