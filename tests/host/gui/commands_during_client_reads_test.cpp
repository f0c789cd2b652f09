// A person gives Step while an automation client reads the target's memory
// one value at a time over a slowed link (qelvarsim stopped 300 ms in every
// 305): a click on the tool bar's Step with the pointer moving on right
// after it, two clicks on it at once, and Debug > Step by the menu's keys
// (Alt+D, S). Each is given while a read holds the target, as the window
// system hands it over. The
// tool bar keeps the stopped target's look all the while the reads go on,
// however long each holds the target: its buttons' states, sampled between
// the person's commands, never change. Every command acts: the step runs
// once the read is over and the program window marks the program counter
// further on; the running-target answer, untrue while the target stands
// still, is never given for a read. Of two clicks at once the second may
// meet the first's step, and only then be answered so.
#include "host/frame/commands/command_table.h"
#include "host/frame/mainframe/brief_target_work.h"
#include "host/frame/mainframe/commands_after_brief_work.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/srcwin/prg_view.h"
#include "platform/window/target_turn.h"
#include "tests/host/gui/client_call.h"
#include "tests/host/gui/person_gestures.h"
#include "tests/host/gui/simulator_desktop.h"
#include "tests/host/gui/simulator_gui_tests.h"
#include "tests/support/slowed_process.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

namespace qel::host::test {

// Named, since the cases of this program are compiled as one unit.
namespace commands_during_reads {

using namespace std::chrono_literals;

constexpr const char* kRefusedWhileReading = "Can't execute that command, when the target program is running.";
constexpr auto kLinkRuns = 5ms;
constexpr auto kLinkPauses = 300ms;
// As the person who found the lost ones gave them.
constexpr int kClicks = 12;
constexpr int kMenuCommands = 8;
// How long the pointer rests on Step before the press.
constexpr qint64 kRestMs = 300;
// How long a command may take to answer: a step over the slowed link waits
// for a few pauses, a client's read before it for one more, on a busy
// machine each pause followed by a run the simulator may not be given the
// processor in.
constexpr auto kAnswerWithin = 60s;
constexpr auto kReadWithin = 120s;
// The answer's time on the bar, counted on the frame's clock.
constexpr std::uint32_t kAnswerShownFor = 5000;

enum class Gesture { ClickThenMoveOn, ClickTwice, MenuKeys };

// The tool bar's buttons of the Debug menu, whose look a read might change.
constexpr std::uint32_t kLookedAt[] = {kCmdGo, kCmdStep, kCmdOver, kCmdReturn, kCmdReset, kCmdStop};

// Counts the changes of the buttons' usable states while `counting` says.
class LookChanges : public QObject {
public:
    LookChanges(const std::vector<QToolButton*>& buttons, std::function<bool()> counting)
        : counting_(std::move(counting)) {
        for (QToolButton* button : buttons) button->installEventFilter(this);
    }
    int changes = 0;
    QString first;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange && counting_()) {
            auto* button = static_cast<QToolButton*>(watched);
            if (changes++ == 0)
                first = QStringLiteral("%1 %2").arg(button->text(), button->isEnabled() ? "usable" : "greyed");
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> counting_;
};

}  // namespace commands_during_reads

class CommandsDuringClientReads : public QObject {
    Q_OBJECT

private:
    // Short: the automation socket's path lies below it.
    SimulatorDesktop desktop_{"qelvar-cdr-"};

    void giveStepDuringReads(commands_during_reads::Gesture gesture);
    // The desktop on the screen, its window shown, Step usable and the
    // program window open; false, saying why, when one of them is missing.
    struct OnScreen {
        std::unique_ptr<DesktopStartup> startup;
        CMainFrame* frame = nullptr;
        QWindow* window = nullptr;
        QToolButton* step = nullptr;
        CPrgView* program = nullptr;
        std::string why;
    };
    bool startedWithStepUsable(OnScreen& shown) {
        shown.startup = desktop_.startedOnScreen(shown.why, true);
        if (!shown.startup) return false;
        shown.frame = shown.startup->frame();
        shown.window = shown.frame->QWidget::windowHandle();
        shown.step = toolButton(*shown.frame, kCmdStep);
        shown.program = shown.frame->mdiArea()->findChild<CPrgView*>();
        QToolButton* step = shown.step;
        if (!shown.window || !step) shown.why = "the main window shows no Step";
        else if (!QTest::qWaitFor([step] { return step->isEnabled(); }, 10000)) shown.why = "Step never became usable";
        else if (!shown.program) shown.why = "the start-up opened no program window";
        else return true;
        return false;
    }

private slots:
    void initTestCase() {
        if (!desktop_.buildProgram()) QSKIP("gcc -m32 is not usable here");
    }
    void init() { desktop_.begin(); }
    void cleanup() { desktop_.end(); }

    void aClickOnStepActsOrSaysWhyWhereverThePointerGoesNext() {
        giveStepDuringReads(commands_during_reads::Gesture::ClickThenMoveOn);
    }
    void twoClicksOnStepAreNeitherLostNorRefusedForTheRead() {
        giveStepDuringReads(commands_during_reads::Gesture::ClickTwice);
    }
    void debugStepByTheMenuKeysActsOrSaysWhy() { giveStepDuringReads(commands_during_reads::Gesture::MenuKeys); }
    void aStepThatWaitsPastTheBoundIsRefusedSayingWhy();
};

// The target stopped answering in the middle of a client's read: the Step
// clicked meanwhile waits for the read no longer than the bound, and the
// status bar then says why it did not run.
void CommandsDuringClientReads::aStepThatWaitsPastTheBoundIsRefusedSayingWhy() {
    using namespace commands_during_reads;
    OnScreen shown;
    QVERIFY2(startedWithStepUsable(shown), shown.why.c_str());
    CMainFrame& frame = *shown.frame;
    constexpr auto kBound = 300ms;
    frame.setBriefCallBound(kBound);
    const QString boundText = QString::fromStdString(briefCallHeldTargetText(kBound));

    ClientCall server(*shown.startup);
    QVERIFY2(server.why().empty(), server.why().c_str());
    std::optional<qel::test::HeldProcess> held;
    held.emplace(desktop_.simulatorPid());
    qel::test::SlowedProcess::waitUntilHeld(desktop_.simulatorPid());
    // One read, of memory not read before: it waits for the held target.
    std::atomic<bool> answered{false};
    std::atomic<bool> clientDone{false};
    std::thread reader([&] {
        helpers::AutomationClient client(server.socket());
        answered = client.call("Get_Mem", kReadWithin, QJsonArray{0x2400, 4}) == helpers::Heard::Reply;
        clientDone = true;
    });
    const auto onStep = [&] { return shown.step->mapTo(&frame, shown.step->rect().center()); };
    enum class Hand { Waiting, Clicked, Released };
    Hand hand = Hand::Waiting;
    std::uint32_t pcAtClick = 0;
    QElapsedTimer sinceClick;
    QString failure;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        switch (hand) {
            case Hand::Waiting:
                if (!briefWorkHolds()) return;
                pcAtClick = shown.program->Model().pc();
                QTest::mousePress(shown.window, Qt::LeftButton, {}, onStep());
                QTest::mouseRelease(shown.window, Qt::LeftButton, {}, onStep());
                sinceClick.start();
                hand = Hand::Clicked;
                return;
            case Hand::Clicked:
                if (frame.statusBar()->currentMessage() != boundText) {
                    if (!sinceClick.hasExpired(std::chrono::milliseconds(kAnswerWithin).count())) return;
                    failure = QStringLiteral("the Step clicked under a read the target never answered was not "
                                             "refused within %1 s: the status bar said \"%2\"")
                                  .arg(std::chrono::seconds(kAnswerWithin).count())
                                  .arg(frame.statusBar()->currentMessage());
                }
                held.reset();
                hand = Hand::Released;
                return;
            case Hand::Released: return;
        }
    });
    person.start(10);
    const int status = loopUntil([&] { return clientDone.load() && hand == Hand::Released; },
                                 std::chrono::minutes(3), "the read the held target kept");
    person.stop();
    held.reset();
    if (status != 0 && loopUntil([&] { return clientDone.load(); }, std::chrono::minutes(3), "the client's read") != 0)
        qFatal("the client's read never ended; the reader cannot be left running");
    reader.join();
    QCOMPARE(status, 0);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY2(answered, "the client's read went unanswered");
    // Refused, it does not run after all once the read is over.
    QCOMPARE(shown.program->Model().pc(), pcAtClick);
    QCOMPARE(shown.startup->ExitInstance(), 0);
}

void CommandsDuringClientReads::giveStepDuringReads(commands_during_reads::Gesture gesture) {
    using namespace commands_during_reads;
    OnScreen shown;
    QVERIFY2(startedWithStepUsable(shown), shown.why.c_str());
    auto& startup = shown.startup;
    CMainFrame& frame = *shown.frame;
    QWindow* window = shown.window;
    QToolButton* step = shown.step;
    CPrgView* program = shown.program;
    // The frame's clock runs as time does, moved on by the case to end an
    // answer's time on the bar before the next command.
    std::uint32_t skipped = 0;
    QElapsedTimer time;
    time.start();
    frame.setClock([&] { return std::uint32_t(time.elapsed()) + skipped; });
    const auto shownPc = [&] { return program->Model().pc(); };

    ClientCall server(*startup);
    QVERIFY2(server.why().empty(), server.why().c_str());
    std::optional<qel::test::SlowedProcess> slowed;
    slowed.emplace(desktop_.simulatorPid(), kLinkRuns, kLinkPauses);

    // One value a call, each at an address not read before: the reads that
    // reach the target wait out the link's pauses.
    std::atomic<bool> stopReading{false};
    std::atomic<int> answers{0};
    std::atomic<bool> unanswered{false};
    std::atomic<bool> clientDone{false};
    std::thread reader([&] {
        helpers::AutomationClient client(server.socket());
        for (int call = 0; !stopReading; ++call) {
            const QJsonArray params{0x2000 + (call % 4096) * 4, 4};
            if (client.call("Get_Mem", kReadWithin, params) != helpers::Heard::Reply) {
                unanswered = true;
                break;
            }
            ++answers;
        }
        clientDone = true;
    });

    // Where the pointer goes after the click: the program window, which
    // prompts nothing on the status bar.
    const auto away = [&] { return program->viewport()->mapTo(&frame, program->viewport()->rect().center()); };
    const auto onStep = [&] { return step->mapTo(&frame, step->rect().center()); };
    const QString kAnswer = QString::fromLatin1(kRefusedWhileReading);

    enum class Hand { Resting, Answering, Done };
    Hand hand = Hand::Resting;
    // From when the bar has come back from the person's last step, with
    // only the client's reads under way, until the next command.
    bool onlyReads = false;
    int given = 0;
    int stepped = 0;
    int refused = 0;
    int secondRefused = 0;
    int metAStep = 0;
    int answersSeen = 0;
    std::uint32_t pcAtCommand = 0;
    QElapsedTimer resting;
    QElapsedTimer sinceCommand;
    QString failure;
    const int wanted = gesture == Gesture::MenuKeys ? kMenuCommands : kClicks;
    const auto rest = [&] {
        if (gesture != Gesture::MenuKeys) QTest::mouseMove(window, onStep());
        resting.start();
        onlyReads = false;
        hand = Hand::Resting;
    };
    std::vector<QToolButton*> looked;
    for (const std::uint32_t id : kLookedAt) looked.push_back(toolButton(frame, id));
    QVERIFY(std::find(looked.begin(), looked.end(), nullptr) == looked.end());
    // The program window's own tool bar keeps its look too: its Edit and
    // Line Assemble are drawn by the target's state, as Step is.
    QMdiSubWindow* programFrame = nullptr;
    for (QWidget* up = program->parentWidget(); up && !programFrame; up = up->parentWidget())
        programFrame = qobject_cast<QMdiSubWindow*>(up);
    QVERIFY2(programFrame, "the program window has no frame of its own");
    const QList<QToolButton*> windowButtons = programFrame->findChildren<QToolButton*>();
    QVERIFY2(!windowButtons.isEmpty(), "the program window shows no tool bar");
    std::vector<QToolButton*> watched = looked;
    watched.insert(watched.end(), windowButtons.begin(), windowButtons.end());
    const LookChanges look(watched, [&] { return hand == Hand::Resting && onlyReads; });
    int samples = 0;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        const QString bar = frame.statusBar()->currentMessage();
        switch (hand) {
            case Hand::Resting: {
                if (!onlyReads && step->isEnabled() && !looked.back()->isEnabled()) onlyReads = true;
                if (onlyReads && win::targetTurnHeld()) ++samples;
                // Given while a read holds the target (this look comes from
                // its link's wait), the client's reads flowing, the bar clear
                // of the last answer and no menu open.
                if (resting.elapsed() < kRestMs || answers == answersSeen || bar == kAnswer) return;
                if (!win::targetTurnHeld() || QApplication::activePopupWidget()) return;
                // After the bar has come back from the last step.
                if (!onlyReads) return;
                answersSeen = answers;
                pcAtCommand = shownPc();
                if (gesture != Gesture::MenuKeys) {
                    QTest::mousePress(window, Qt::LeftButton, {}, onStep());
                    QTest::mouseRelease(window, Qt::LeftButton, {}, onStep());
                    if (gesture == Gesture::ClickTwice) {
                        QTest::mousePress(window, Qt::LeftButton, {}, onStep());
                        QTest::mouseRelease(window, Qt::LeftButton, {}, onStep());
                    }
                    QTest::mouseMove(window, away());
                } else {
                    QTest::keyClick(window, Qt::Key_D, Qt::AltModifier);
                    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                    if (!menu) {
                        failure = QStringLiteral("Alt+D opened no menu at command %1").arg(given + 1);
                        stopReading = true;
                        return;
                    }
                    QTest::keyClick(menu->windowHandle(), Qt::Key_S);
                }
                ++given;
                sinceCommand.start();
                hand = Hand::Answering;
                return;
            }
            case Hand::Answering:
                if (bar == kAnswer && gesture == Gesture::ClickTwice) {
                    // The second click met the first one's step: the first
                    // must still move the program counter on.
                    if (secondRefused++ == 0) {
                        skipped += kAnswerShownFor;
                        ++metAStep;
                    }
                    return;
                }
                if (bar == kAnswer) {
                    // Given while the target stood still and only a read held it.
                    ++refused;
                    skipped += kAnswerShownFor;
                } else if (shownPc() != pcAtCommand) {
                    ++stepped;
                } else {
                    if (sinceCommand.hasExpired(std::chrono::milliseconds(kAnswerWithin).count())) {
                        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                        failure = QStringLiteral("command %1 of %2 did nothing within %3 s: the program window "
                                                 "marked %4h still and the status bar said \"%5\" (%6 stepped, "
                                                 "%7 refused before it; a menu %8 open, Step %9)")
                                      .arg(given)
                                      .arg(wanted)
                                      .arg(std::chrono::seconds(kAnswerWithin).count())
                                      .arg(shownPc(), 0, 16)
                                      .arg(bar)
                                      .arg(stepped)
                                      .arg(refused)
                                      .arg(menu ? "was" : "was not")
                                      .arg(step->isEnabled() ? "usable" : "greyed");
                        stopReading = true;
                    }
                    return;
                }
                // The menu of a refused command may still be open.
                if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                    QTest::keyClick(menu->windowHandle(), Qt::Key_Escape);
                if (given < wanted) {
                    secondRefused = 0;
                    rest();
                    return;
                }
                hand = Hand::Done;
                stopReading = true;
                return;
            case Hand::Done: return;
        }
    });
    rest();
    person.start(10);
    const int status = loopUntil([&] { return clientDone.load(); }, std::chrono::minutes(6),
                                 "the person's commands during the client's reads");
    person.stop();
    stopReading = true;
    const int drained = status == 0 ? 0
                                    : loopUntil([&] { return clientDone.load(); }, std::chrono::minutes(3),
                                                "the client's last read");
    // A reader still in a call holds references into this frame.
    if (drained != 0) qFatal("the client's last read never ended; the reader cannot be left running");
    reader.join();
    slowed.reset();
    QCOMPARE(status, 0);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY2(!unanswered, "a client's read went unanswered");
    QCOMPARE(given, wanted);
    QCOMPARE(stepped + refused, wanted);
    QVERIFY2(refused == 0, qPrintable(QStringLiteral("%1 of %2 commands were refused as if the target ran, while "
                                                     "only a client's read held it")
                                          .arg(refused)
                                          .arg(wanted)));
    qInfo("%d commands: %d stepped, %d refused, %d second clicks met a step; the bar sampled %d times under a read",
          given, stepped, refused, metAStep, samples);
    QVERIFY2(look.changes == 0,
             qPrintable(QStringLiteral("the tool bar's look changed %1 times under the client's reads alone, "
                                       "first %2")
                            .arg(look.changes)
                            .arg(look.first)));
    QCOMPARE(startup->ExitInstance(), 0);
}

int runCommandsDuringClientReadsTests(int argc, char** argv) {
    CommandsDuringClientReads tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "commands_during_client_reads_test.moc"
