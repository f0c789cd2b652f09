// A person clicks Step on the tool bar, again and again, while an automation
// client reads the target's memory one call after another over a slowed
// link (qelvarsim stopped 300 ms in every 305, the real start-up and the
// shipped settings): each read holds the target far longer than the tool
// bar waits before it shows work, yet a client's read is no work it shows:
// the buttons keep the stopped target's look under every press. Every
// click acts: the step runs once the client's read is over and the program
// counter moves on; the running-target answer, untrue while the target
// stands still, is never given.
#include "host/frame/app/core_functions.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/mainframe/main_frame.h"
#include "platform/window/target_turn.h"
#include "tests/host/gui/client_call.h"
#include "tests/host/gui/person_gestures.h"
#include "tests/host/gui/simulator_desktop.h"
#include "tests/host/gui/simulator_gui_tests.h"
#include "tests/support/slowed_process.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTest>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace qel::host::test {

// Named, since the cases of this program are compiled as one unit.
namespace click_during_reads {

using namespace std::chrono_literals;

constexpr const char* kRefusedWhileReading = "Can't execute that command, when the target program is running.";
// As the person found it: the target paused 300 ms in every 305.
constexpr auto kLinkRuns = 5ms;
constexpr auto kLinkPauses = 300ms;
constexpr int kClicks = 24;
// How long a click may take to answer: a step over the slowed link waits
// for a few pauses, a client's read before it for one more; on a busy
// machine each pause may be followed by a run the simulator is not given
// the processor in.
constexpr auto kAnswerWithin = 60s;
// How long a read may wait, behind a step among others.
constexpr auto kReadWithin = 120s;
// The refusal's time on the bar, counted on the frame's clock.
constexpr std::uint32_t kAnswerShownFor = 5000;

// Where a thread of this process is, as the kernel tells it: its state, what
// it waits in and its system call. A read left unanswered says so, which
// tells a desktop whose loop turned without serving the client from one
// whose thread was held outside the loop (stopped, waiting on a lock or a
// link, or not given the processor).
std::string whereabouts(pid_t thread) {
    const std::string task = "/proc/self/task/" + std::to_string(thread) + "/";
    const auto contents = [&](const char* name) {
        std::ifstream in(task + name);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        while (!text.empty() && (text.back() == '\n' || text.back() == '\0')) text.pop_back();
        return text;
    };
    const std::string stat = contents("stat");
    const auto close = stat.rfind(')');
    const std::string state = close != std::string::npos && close + 2 < stat.size() ? stat.substr(close + 2, 1) : "?";
    const std::string call = contents("syscall");
    return "state " + state + ", waiting in \"" + contents("wchan") + "\", system call \"" +
           call.substr(0, call.find(' ')) + "\"";
}

// How often the button was drawn greyed, for a failure to tell.
class Greyings : public QObject {
public:
    explicit Greyings(QWidget& button) { button.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange && !static_cast<QWidget*>(watched)->isEnabled()) ++count;
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace click_during_reads

class ClickDuringClientReads : public QObject {
    Q_OBJECT

private:
    SimulatorDesktop desktop_{"qelvar-click-during-client-reads-"};

private slots:
    void initTestCase() {
        if (!desktop_.buildProgram()) QSKIP("gcc -m32 is not usable here");
    }
    void init() { desktop_.begin(); }
    void cleanup() { desktop_.end(); }

    void everyClickOnStepSteps() {
        using namespace click_during_reads;
        std::string why;
        auto startup = desktop_.startedOnScreen(why, true);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        QToolButton* step = toolButton(frame, kCmdStep);
        QVERIFY(step);
        QTRY_VERIFY(step->isEnabled());
        // The frame's clock runs as time does, moved on by the case to end
        // a refusal's time on the bar before the next click.
        std::uint32_t skipped = 0;
        QElapsedTimer time;
        time.start();
        frame.setClock([&] { return std::uint32_t(time.elapsed()) + skipped; });
        const auto& core = coreFunctions();
        std::uint32_t pc = 0;
        QCOMPARE(core.IN1_Get_PC(&pc), 1);

        ClientCall server(*startup);
        QVERIFY2(server.why().empty(), server.why().c_str());
        std::optional<qel::test::SlowedProcess> slowed;
        slowed.emplace(desktop_.simulatorPid(), kLinkRuns, kLinkPauses);

        // The client reads 16 bytes at a time, each read of bytes not read
        // before, so that each asks the target. Between two reads the
        // desktop's program counter is looked at from the client's side of
        // things: with no work holding the target, as a window's refresh
        // reads it.
        std::atomic<bool> stopReading{false};
        std::atomic<int> answers{0};
        std::atomic<int> unanswered{0};
        std::atomic<helpers::Heard> lastHeard{helpers::Heard::Reply};
        std::atomic<long long> lastWaited{0};
        std::atomic<bool> clientDone{false};
        // The desktop's thread and the last turn of its loop, for a read
        // left unanswered to tell where the desktop was meanwhile.
        const auto desktopThread = static_cast<pid_t>(::syscall(SYS_gettid));
        QElapsedTimer sinceTurn;
        sinceTurn.start();
        std::atomic<long long> lastTurn{0};
        std::string desktopThen;
        bool pcFresh = false;
        const auto lookAtPc = [&] {
            if (win::targetTurnHeld()) return;
            std::uint32_t now = 0;
            if (core.IN1_Get_PC(&now) != 1) return;
            pc = now;
            pcFresh = true;
        };
        std::thread reader([&] {
            helpers::AutomationClient client(server.socket());
            for (int call = 0; !stopReading; ++call) {
                const QJsonArray params{0x2000 + (call % 1024) * 0x10, 16, 1};
                const auto asked = std::chrono::steady_clock::now();
                const helpers::Heard heard = client.call("Get_Mem_Array", kReadWithin, params);
                if (heard != helpers::Heard::Reply) {
                    lastHeard = heard;
                    lastWaited = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - asked)
                                     .count();
                    desktopThen = whereabouts(desktopThread) + "; its loop last turned " +
                                  std::to_string(sinceTurn.elapsed() - lastTurn) + " ms before";
                    ++unanswered;
                    break;
                }
                ++answers;
                QMetaObject::invokeMethod(&frame, lookAtPc, Qt::BlockingQueuedConnection);
            }
            clientDone = true;
        });

        // The person: Step pressed while a read holds the target and Step is
        // drawn usable, released once that read has been answered, then the
        // click's answer looked for.
        enum class Hand { Ready, Pressed, Answering, Reading };
        Hand hand = Hand::Ready;
        int clicks = 0;
        int stepped = 0;
        int refused = 0;
        int answersAtPress = 0;
        const Greyings greyings(*step);
        int greyingsAtPress = 0;
        int greyedUnderPress = 0;
        // Go greyed while Step was held: the look a read would give, the
        // moment a click was lost in.
        QToolButton* go = toolButton(frame, kCmdGo);
        QVERIFY(go);
        const Greyings goGreyings(*go);
        int goGreyingsAtPress = 0;
        int barGreyedUnderPress = 0;
        std::uint32_t pcAtPress = 0;
        // What the release met, for a failure to tell.
        QString atRelease;
        std::size_t beepsAtRelease = 0;
        std::size_t boxesAtRelease = 0;
        QElapsedTimer sinceRelease;
        QString failure;
        const auto boxesAfter = [&](std::size_t first) {
            QString texts;
            const auto boxes = desktop_.ui().callsOf(ui::UiCall::Kind::MessageBox);
            for (std::size_t i = first; i < boxes.size(); ++i) texts += QString::fromStdString(boxes[i].text) + "; ";
            return texts;
        };
        QTimer person;
        QObject::connect(&person, &QTimer::timeout, [&] {
            const QString bar = frame.statusBar()->currentMessage();
            switch (hand) {
                case Hand::Ready:
                    if (!pcFresh || bar == QLatin1String(kRefusedWhileReading)) return;
                    if (!win::targetTurnHeld() || !step->isEnabled()) return;
                    pcAtPress = pc;
                    answersAtPress = answers;
                    greyingsAtPress = greyings.count;
                    goGreyingsAtPress = goGreyings.count;
                    QTest::mousePress(step, Qt::LeftButton);
                    hand = Hand::Pressed;
                    return;
                case Hand::Pressed:
                    if (answers == answersAtPress) return;
                    greyedUnderPress = greyings.count - greyingsAtPress;
                    if (goGreyings.count != goGreyingsAtPress) ++barGreyedUnderPress;
                    atRelease = QStringLiteral("down %1, usable %2, the target's turn held %3")
                                    .arg(step->isDown())
                                    .arg(step->isEnabled())
                                    .arg(win::targetTurnHeld());
                    beepsAtRelease = desktop_.ui().callsOf(ui::UiCall::Kind::Beep).size();
                    boxesAtRelease = desktop_.ui().callsOf(ui::UiCall::Kind::MessageBox).size();
                    QTest::mouseRelease(step, Qt::LeftButton);
                    ++clicks;
                    pcFresh = false;
                    sinceRelease.start();
                    hand = Hand::Answering;
                    return;
                case Hand::Answering:
                    if (bar == QLatin1String(kRefusedWhileReading)) {
                        ++refused;
                        skipped += kAnswerShownFor;
                        hand = Hand::Reading;
                    } else if (pcFresh && pc != pcAtPress) {
                        ++stepped;
                        hand = Hand::Reading;
                    } else if (sinceRelease.hasExpired(std::chrono::milliseconds(kAnswerWithin).count())) {
                        failure = QStringLiteral("click %1 of %2 did nothing within %3 s: the program counter "
                                                 "stayed at %4h and the status bar said \"%5\" (%6 stepped, %7 "
                                                 "refused before it; Step greyed %8 times under the press; at "
                                                 "the release Step was %9; %10 beeps and the boxes \"%11\" "
                                                 "after it)")
                                      .arg(clicks)
                                      .arg(kClicks)
                                      .arg(std::chrono::seconds(kAnswerWithin).count())
                                      .arg(pc, 0, 16)
                                      .arg(bar)
                                      .arg(stepped)
                                      .arg(refused)
                                      .arg(greyedUnderPress)
                                      .arg(atRelease)
                                      .arg(desktop_.ui().callsOf(ui::UiCall::Kind::Beep).size() - beepsAtRelease)
                                      .arg(boxesAfter(boxesAtRelease));
                        stopReading = true;
                    }
                    return;
                case Hand::Reading:
                    // The next click once the bar is clear of the answer and
                    // the program counter is known again.
                    if (clicks == kClicks) stopReading = true;
                    else hand = Hand::Ready;
                    return;
            }
        });
        // The pointer rests on Step from here on. Moved there now, not at
        // each press: the move lets the events waiting be handled, the bar's
        // greying among them, and the press would then meet a Step drawn
        // greyed after it was seen usable.
        QTest::mouseMove(step);
        // Turns in the loops the steps run too, where the person's own
        // timer does not come back into its handler.
        QTimer pulse;
        QObject::connect(&pulse, &QTimer::timeout, [&] { lastTurn = sinceTurn.elapsed(); });
        pulse.start(10);
        person.start(10);
        const int status = loopUntil([&] { return clientDone.load(); }, std::chrono::minutes(6),
                                     "the person's clicks on Step during the client's reads");
        person.stop();
        stopReading = true;
        // The client's last read, and the look after it, are served by the loop.
        const int drained = status == 0 ? 0
                                        : loopUntil([&] { return clientDone.load(); }, std::chrono::minutes(3),
                                                    "the client's last read");
        // A reader still in a call holds references into this frame: ending
        // the case under it would let it write into what is gone.
        if (drained != 0) qFatal("the client's last read never ended; the reader cannot be left running");
        reader.join();
        slowed.reset();
        QCOMPARE(status, 0);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(unanswered == 0,
                 qPrintable(QStringLiteral("a read went unanswered: it heard %1 after %2 ms; the desktop's thread "
                                           "was then in %3")
                                .arg(lastHeard == helpers::Heard::Nothing ? "nothing" : "the end")
                                .arg(lastWaited.load())
                                .arg(QString::fromStdString(desktopThen))));
        QCOMPARE(clicks, kClicks);
        QCOMPARE(stepped + refused, kClicks);
    // The target stood still: a read that held it kept the step waiting,
    // and never had it refused as if the target ran.
    QVERIFY2(refused == 0, qPrintable(QStringLiteral("%1 of %2 clicks were refused while only a read held the target")
                                          .arg(refused)
                                          .arg(kClicks)));
        qInfo("%d clicks: %d stepped, %d refused; the bar greyed under %d of the presses", clicks, stepped, refused,
              barGreyedUnderPress);
        QVERIFY2(barGreyedUnderPress == 0,
                 qPrintable(QStringLiteral("a client's read greyed Go under %1 of the %2 presses")
                                .arg(barGreyedUnderPress)
                                .arg(clicks)));
        saveMainWindowWith(frame, frame, QStringLiteral("click-during-client-reads.png"));
        QCOMPARE(startup->ExitInstance(), 0);
    }
};

int runClickDuringClientReadsTests(int argc, char** argv) {
    ClickDuringClientReads tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "click_during_client_reads_test.moc"
