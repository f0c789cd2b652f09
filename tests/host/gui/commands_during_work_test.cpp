// What a person does at the desktop while target work is in flight, over
// the real start-up, the shipped settings and qelvarsim stopped and
// continued in turns, so that every exchange waits for its reply: a
// download (`l` of the example program), a listing (`db 10000,10fff`) and a
// step (Step Option of 10000 instructions) and an automation client's
// writes of a byte, one after another, each run while the person clicks
// Go or Reset on the tool bar, enters a line in the script window, drops
// the program on the main window, comes back to the main window after the
// program file changed, or clicks a button of the GUI input panel. The
// work completes and reads back right; what the person asked for is
// refused with its message, or runs after the work (Go and Reset given
// during a client's write run once the write is over), and never goes into
// the work's exchange.
#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/automation/automation_host.h"
#include "host/frame/automation/automation_object.h"
#include "host/frame/automation/socket_path.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/mainframe/status_panes.h"
#include "host/frame/rundialogs/run_count_dlg.h"
#include "host/frame/views/vqb_tool_bar.h"
#include "host/srcwin/scr_wnd.h"
#include "host/srcwin/script_console.h"
#include "host/srcwin/script_window_model.h"
#include "platform/window/target_turn.h"
#include "tests/host/gui/close_test_stand_ins.h"
#include "tests/host/gui/person_gestures.h"
#include "tests/host/gui/script_line.h"
#include "tests/host/gui/simulator_desktop.h"
#include "tests/host/gui/simulator_gui_tests.h"
#include "tests/support/slowed_process.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QTest>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qel::host::test {

// The work in flight, and what the person does meanwhile.
enum class Outer { Download, Listing, Step, ClientWrites };
enum class Inner { GoButton, ResetButton, ScriptLine, Drop, Activation, PanelClick };

namespace {


constexpr const char* kRefusal = "Can't execute that command, when the target program is running.";
constexpr const char* kReloadQuestion = "was updated.\nReload this file?";
// The GUI input panel's window, and its one button: 5Ah written to 900h,
// a byte the example program leaves alone.
constexpr std::uint32_t kGuiInputWindow = 41900;
constexpr std::uint32_t kPanelAddress = 0x900;
constexpr std::uint8_t kPanelValue = 0x5A;
constexpr const char* kPanelFile = "GIF01 10 110 10 40 0 5 Write 0 3 900 2 5a 1 0\n";
constexpr std::uint32_t kListedAddress = 0x10000;
// The byte the client writes.
constexpr std::uint32_t kClientAddress = 0x980;

struct NamedOuter {
    const char* name;
    Outer outer;
};
struct NamedInner {
    const char* name;
    Inner inner;
};
constexpr NamedOuter kOuters[] = {{"a download", Outer::Download},
                                  {"a listing", Outer::Listing},
                                  {"a step", Outer::Step},
                                  {"a client's writes", Outer::ClientWrites}};
constexpr NamedInner kInners[] = {{"Go on the tool bar", Inner::GoButton},
                                  {"Reset on the tool bar", Inner::ResetButton},
                                  {"a line entered in the script window", Inner::ScriptLine},
                                  {"the program dropped on the main window", Inner::Drop},
                                  {"the main window activated over a changed program", Inner::Activation},
                                  {"a click on the panel's button", Inner::PanelClick}};

QPushButton* panelButton(CMainFrame& frame) {
    for (QPushButton* button : frame.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Write")) return button;
    return nullptr;
}

std::vector<std::uint8_t> targetBytes(std::uint32_t address, std::uint32_t count) {
    std::vector<std::uint8_t> bytes(count);
    const auto& core = coreFunctions();
    if (!core.IN1_Get_Mem || core.IN1_Get_Mem(address, count, bytes.data()) != 1) return {};
    return bytes;
}

// A listing line's bytes as `db` prints them.
std::string listedBytes(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X ", bytes[i]);
        text += hex;
        if (i == 7) text += ' ';
    }
    return text;
}

bool hasLine(const std::deque<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

std::string joined(const std::deque<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

std::size_t boxesWith(const ui::RecordingUiServices& ui, const std::string& part) {
    std::size_t count = 0;
    for (const auto& call : ui.callsOf(ui::UiCall::Kind::MessageBox))
        if (call.text.find(part) != std::string::npos) ++count;
    return count;
}

}  // namespace

class CommandsDuringWork : public QObject {
    Q_OBJECT

private:
    SimulatorDesktop desktop_{"qelvar-commands-during-work-"};

private slots:
    void initTestCase() {
        if (!desktop_.buildProgram()) QSKIP("gcc -m32 is not usable here");
    }
    void init() { desktop_.begin(); }
    void cleanup() { desktop_.end(); }

    void aCommandDuringWorkNeverGoesIntoIt_data() {
        QTest::addColumn<int>("outer");
        QTest::addColumn<int>("inner");
        for (const NamedOuter& outer : kOuters)
            for (const NamedInner& inner : kInners)
                QTest::addRow("%s, %s", outer.name, inner.name) << int(outer.outer) << int(inner.inner);
    }
    void aCommandDuringWorkNeverGoesIntoIt() {
        QFETCH(int, outer);
        QFETCH(int, inner);
        const Outer work = Outer(outer);
        const Inner action = Inner(inner);
        std::filesystem::create_directories(desktop_.settings());
        std::ofstream(desktop_.settings() / "PrevGin.btn") << kPanelFile;
        // A program file changed on disk is offered for a reload.
        desktop_.adjustSettings = [](const std::filesystem::path& file) {
            settings::PrivateProfile(file).putInt("OTHER", "AutoDownLoadType", 0);
        };
        std::string why;
        auto startup = desktop_.startedOnScreen(why);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        QVERIFY(frame.router().run(kCmdScriptWindow));
        CScrWnd* window = CScrWnd::Current();
        QVERIFY(window);
        if (action == Inner::PanelClick) {
            QVERIFY(frame.router().run(kGuiInputWindow));
            QTRY_VERIFY(panelButton(frame));
        }
        // Another top-level window the person was in before coming back.
        QWidget elsewhere;
        elsewhere.resize(200, 100);
        elsewhere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));
        frame.activateWindow();
        QTRY_VERIFY(frame.isActiveWindow());
        const auto panelBefore = targetBytes(kPanelAddress, 1);
        QCOMPARE(panelBefore.size(), std::size_t(1));
        QVERIFY(panelBefore[0] != kPanelValue);
        // Off the reset address, so that a reset would show.
        QVERIFY(frame.router().run(kCmdStep));
        std::uint32_t pcBefore = 0;
        QVERIFY(coreFunctions().IN1_Get_PC(&pcBefore) == 1);
        QToolButton* go = toolButton(frame, kCmdGo);
        QToolButton* reset = toolButton(frame, kCmdReset);
        QVERIFY(go && reset);
        const std::size_t reloadQuestionsBefore = boxesWith(desktop_.ui(), kReloadQuestion);

        std::optional<qel::test::SlowedProcess> slowed;
        std::atomic<bool> acted{false};
        // A client writes a byte the program leaves alone again and again,
        // a few times more once the person has acted; the last value stays.
        namespace a = qel::host::automation;
        std::optional<a::AutomationHost> server;
        std::optional<std::filesystem::path> socket;
        if (work == Outer::ClientWrites) {
            a::automationObject().setCommandsReady(startup->steps().commandsStarted());
            server.emplace(vqbApp().ApplicationName(), false);
            QVERIFY(server->listening());
            socket = a::automationSocketPath(vqbApp().ApplicationName(), why);
            QVERIFY2(socket, why.c_str());
        }
        std::atomic<int> unanswered{0};
        std::atomic<std::uint8_t> lastWritten{0};
        std::atomic<bool> clientDone{false};
        std::thread client;
        // The person acts once the work waits for the target.
        enum class Stage { Waiting, Away, Done };
        Stage stage = Stage::Waiting;
        bool frameEnabledAtAction = false;
        QTimer whileItRuns;
        QObject::connect(&whileItRuns, &QTimer::timeout, [&] {
            if (stage == Stage::Done || !win::targetTurnHeld()) return;
            if (action == Inner::Activation && stage == Stage::Waiting) {
                // Away first; the program is built again meanwhile.
                elsewhere.activateWindow();
                const auto program = desktop_.program();
                std::filesystem::last_write_time(program, std::filesystem::last_write_time(program) +
                                                              std::chrono::seconds(5));
                stage = Stage::Away;
                return;
            }
            stage = Stage::Done;
            frameEnabledAtAction = frame.isEnabled();
            // The rest of the work at full speed, once the person acted.
            const auto fullSpeed = qScopeGuard([&] {
                slowed.reset();
                acted = true;
            });
            switch (action) {
                case Inner::GoButton: QTest::mouseClick(go, Qt::LeftButton); break;
                case Inner::ResetButton: QTest::mouseClick(reset, Qt::LeftButton); break;
                case Inner::ScriptLine: enter(*window, "db 400,40f"); break;
                case Inner::Drop: dropOn(frame, desktop_.program()); break;
                case Inner::Activation: frame.activateWindow(); break;
                case Inner::PanelClick:
                    if (QPushButton* button = panelButton(frame)) QTest::mouseClick(button, Qt::LeftButton);
                    break;
            }
        });

        QTimer answerStepCount;
        QObject::connect(&answerStepCount, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<CStepOptionDlg*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            answerStepCount.stop();
            dialog->CountEdit()->setText(QStringLiteral("10000"));
            QTest::keyClick(dialog->CountEdit(), Qt::Key_Return);
        });
        // The reload question asked while work held the target: counted
        // between the start and the end of each turn, so that a question
        // asked between two of a client's calls, where the target is free,
        // is not taken for one asked inside a call.
        bool reloadAskedDuringWork = false;
        std::size_t reloadQuestionsAtTurnStart = 0;
        const win::TargetTurnListener turns(
            [&] { reloadQuestionsAtTurnStart = boxesWith(desktop_.ui(), kReloadQuestion); },
            [&] {
                if (boxesWith(desktop_.ui(), kReloadQuestion) != reloadQuestionsAtTurnStart) reloadAskedDuringWork = true;
            });
        const auto workEnded = [&] {
            whileItRuns.stop();
            slowed.reset();
            QApplication::exit(0);
        };
        QTimer clientEnded;
        QObject::connect(&clientEnded, &QTimer::timeout, [&] {
            if (clientDone) workEnded();
        });
        QTimer::singleShot(0, [&] {
            slowed.emplace(desktop_.simulatorPid(), kSlowedRunning, kSlowedStopped);
            whileItRuns.start(10);
            switch (work) {
                case Outer::ClientWrites:
                    client = std::thread([&] {
                        helpers::AutomationClient c(*socket);
                        int after = 0;
                        for (int call = 0; call < 300 && after < 3; ++call) {
                            lastWritten = std::uint8_t(call + 1);
                            const QJsonArray params{int(kClientAddress), 1, int(lastWritten)};
                            if (c.call("Put_Mem", std::chrono::seconds(30), params) != helpers::Heard::Reply)
                                ++unanswered;
                            if (acted) ++after;
                        }
                        clientDone = true;
                    });
                    clientEnded.start(10);
                    return;
                case Outer::Download: enter(*window, "l " + desktop_.program().string()); break;
                case Outer::Listing: enter(*window, "db 10000,10fff"); break;
                case Outer::Step:
                    // Step Option from the Debug menu, 10000 instructions.
                    answerStepCount.start(10);
                    frame.action(kCmdStepOption)->trigger();
                    answerStepCount.stop();
                    break;
            }
            workEnded();
        });
        const int status = runBoundedLoop(std::chrono::minutes(1), std::string(QTest::currentDataTag()) + " to end",
                                          kNeverEnded);
        clientEnded.stop();
        if (client.joinable()) client.join();
        server.reset();
        QCOMPARE(status, 0);
        slowed.reset();
        QVERIFY2(stage == Stage::Done, "the work ended before the person could act");
        saveMainWindowWith(frame, *window, QStringLiteral("commands-during-work-%1-%2.png").arg(outer).arg(inner));

        // What the work did, read back once it is over.
        const auto& lines = window->Model().console().lines();
        const auto& core = coreFunctions();
        switch (work) {
            case Outer::Download: {
                std::uint32_t counter = 0;
                QVERIFY2(core.LOAD_SymToVal(1, "counter", &counter) == 1, joined(lines).c_str());
                break;
            }
            case Outer::Listing: {
                const auto bytes = targetBytes(kListedAddress, 16);
                QCOMPARE(bytes.size(), std::size_t(16));
                QVERIFY2(hasLine(lines, listedBytes(bytes)), joined(lines).c_str());
                break;
            }
            case Outer::Step: {
                std::uint32_t pc = 0;
                QVERIFY(core.IN1_Get_PC(&pc) == 1);
                QVERIFY2(pc != pcBefore, "the step did not move the program counter");
                break;
            }
            case Outer::ClientWrites: {
                QCOMPARE(unanswered.load(), 0);
                // Go given while a write held the target waited for it and
                // ran once it was over, as if given a moment later: the
                // target runs (the writes after it are refused), and is
                // stopped here.
                if (action == Inner::GoButton) {
                    QTRY_COMPARE(frame.paneLabel(kRunStatePane)->text(), QString::fromLatin1(kRunText));
                    frame.action(kCmdStop)->trigger();
                    break;
                }
                QCOMPARE(targetBytes(kClientAddress, 1), std::vector<std::uint8_t>{lastWritten.load()});
                // Reset, so, moved the program counter to the reset address.
                if (action == Inner::ResetButton) {
                    std::uint32_t pc = 0;
                    QVERIFY(core.IN1_Get_PC(&pc) == 1);
                    QVERIFY2(pc != pcBefore, "Reset given during the client's writes never ran");
                    break;
                }
                // The target stayed where it was. An activation's held
                // question may already have loaded the changed program again
                // by now, which sets the counter to its start: that row is
                // checked below by the reload itself.
                if (action == Inner::Activation) break;
                std::uint32_t pc = 0;
                QVERIFY(core.IN1_Get_PC(&pc) == 1);
                QCOMPARE(pc, pcBefore);
                break;
            }
        }
        // Nothing of the person's ran inside the work: the target was not
        // started, no reply went astray, the panel's byte is as it was.
        QTRY_COMPARE(frame.paneLabel(kRunStatePane)->text(), QString::fromLatin1(kStopText));
        for (const std::string& line : lines)
            if (line.find("ERROR") != std::string::npos && line.find("ERROR 16213") == std::string::npos)
                QFAIL(joined(lines).c_str());
        QVERIFY2(!hasLine(lines, " 00000400:") && !hasLine(lines, " 000400:"), joined(lines).c_str());
        QCOMPARE(targetBytes(kPanelAddress, 1), panelBefore);
        for (const auto& call : desktop_.ui().callsOf(ui::UiCall::Kind::MessageBox))
            if (call.text.find(kRefusal) == std::string::npos && call.text.find(kReloadQuestion) == std::string::npos)
                QFAIL(call.text.c_str());

        // What was asked for: refused with its message, or done after.
        switch (action) {
            case Inner::GoButton:
            case Inner::ResetButton: break;
            case Inner::ScriptLine:
                // A line of the script window's own command waits behind it;
                // another's work refuses it with the running-target answer.
                if (work == Outer::Step) QVERIFY2(hasLine(lines, kRefusal), joined(lines).c_str());
                break;
            case Inner::Drop:
                if (frameEnabledAtAction) QTRY_COMPARE(boxesWith(desktop_.ui(), kRefusal), std::size_t(1));
                break;
            case Inner::Activation: {
                QVERIFY(!reloadAskedDuringWork);
                // A download under way takes the changed file itself.
                if (work == Outer::Download) break;
                QTRY_COMPARE(boxesWith(desktop_.ui(), kReloadQuestion), reloadQuestionsBefore + 1);
                // Its answer (the first button) loaded the program again.
                std::uint32_t counter = 0;
                QTRY_VERIFY(core.LOAD_SymToVal(1, "counter", &counter) == 1);
                break;
            }
            case Inner::PanelClick:
                // The same click with the work over writes.
                QTest::mouseClick(panelButton(frame), Qt::LeftButton);
                QCOMPARE(targetBytes(kPanelAddress, 1), std::vector<std::uint8_t>{kPanelValue});
                break;
        }
        QCOMPARE(startup->ExitInstance(), 0);
    }
};

int runCommandsDuringWorkTests(int argc, char** argv) {
    CommandsDuringWork tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "commands_during_work_test.moc"
