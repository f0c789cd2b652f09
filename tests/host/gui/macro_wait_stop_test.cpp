// A macro program that starts the target and waits for it to stop, with
// the wait service or the command language's `g` and `wait`, over the real
// start-up and qelvarsim; a client's Stop_exe comes once the target runs
// and the program waits. The program is run as the person runs it, typed
// into the script window under its STOP box, or from its custom window's
// key handler with no command line around it. Either way the Stop_exe
// answers once the target has stopped and the program has ended, as at the
// stop button: its line after the wait never shows, and no STOP box stays.
#include "host/frame/app/run_state.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/srcwin/scr_wnd.h"
#include "host/srcwin/script_console.h"
#include "host/srcwin/script_window_model.h"
#include "host/srcwin/stop_dlg.h"
#include "support/service_numbers.h"
#include "support/service_program.h"
#include "support/window_program.h"
#include "tests/host/gui/close_test_stand_ins.h"
#include "tests/host/gui/desktop_over_simulator.h"
#include "tests/host/gui/person_gestures.h"
#include "tests/host/gui/script_line.h"
#include "tests/host/gui/served_desktop.h"
#include "tests/host/gui/simulator_desktop.h"
#include "tests/host/gui/simulator_gui_tests.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace qel::host::test {
namespace {

namespace m = qel::test::macro;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kAfterTheWait = "after the wait";
constexpr std::int32_t kWaitedRunning = 260;
constexpr std::int32_t kWaitedStopped = 261;
// How long the program may take to run the target and wait under its box.
constexpr auto kSignWithin = 30s;
// How long after the Stop_exe the program may still be waiting
// before the person's STOP ends it, so that the case fails instead of
// hanging.
constexpr auto kGiveUpAfter = 10s;

enum class Wait { Service, Command };
enum class From { TypedLine, WindowHandler };

// The target started and waited for, then the line after the wait.
std::vector<m::ServiceCallSpec> goAndWait(Wait wait) {
    std::vector<m::ServiceCallSpec> calls;
    if (wait == Wait::Service) {
        calls = {m::svc(m::kGoBreak), m::svc(m::kWaitStop)};
    } else {
        calls = {{m::SYSCOM, 0, {std::string("g")}}, {m::SYSCOM, 0, {std::string("wait")}}};
    }
    calls.push_back(m::svc(m::kPrintf, {std::string(kAfterTheWait) + "\n"}));
    return calls;
}

void writeModule(const std::filesystem::path& file, const m::Bytes& module) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(module.data()), std::streamsize(module.size()));
}

// Run as a typed command, halting after the line after the wait.
void writeTypedProgram(const std::filesystem::path& file, Wait wait) {
    m::ServiceProgram program(goAndWait(wait));
    m::ModuleBuilder builder;
    builder.loadAddress(program.code.origin()).image(program.code.bytes());
    writeModule(file, builder.build());
}

// A custom window whose key handler does it.
void writeWindowProgram(const std::filesystem::path& file, Wait wait) {
    const m::WindowProgram program({}, {m::HandlerSpec{m::kKeyDown, goAndWait(wait)}});
    writeModule(file, program.module);
}

QMdiSubWindow* waitersWindow(QMdiArea& area) {
    for (QMdiSubWindow* window : area.subWindowList())
        if (window->windowTitle() == QStringLiteral("Custom Window")) return window;
    return nullptr;
}

CStopDlg* shownStopBox(CScrWnd& window) {
    for (CStopDlg* box : window.findChildren<CStopDlg*>())
        if (box->isVisible()) return box;
    return nullptr;
}

// What the client saw.
struct ClientSaw {
    std::atomic<bool> sign{false};     // the target running while the program waits
    std::atomic<int> stopRet{-1};      // the Stop_exe's ret
    std::atomic<int> stateAfter{-1};   // Check_run's state right after it
    std::atomic<bool> done{false};
    std::atomic<Clock::time_point> stopSent{};
};

// Check_run's state; -1 without an answer.
int runState(helpers::AutomationClient& client) {
    if (client.call("Check_run", 10s) != helpers::Heard::Reply) return -1;
    return client.reply().value("out").toObject().value("state").toInt(-1);
}

}  // namespace

class MacroWaitStop : public QObject {
    Q_OBJECT

private:
    SimulatorDesktop desktop_{"qelvar-macro-wait-stop-"};
    ServedDesktop served_{desktop_};

private slots:
    void initTestCase() {
        if (!desktop_.buildProgram()) QSKIP("gcc -m32 is not usable here");
    }
    void init() { desktop_.begin(); }
    void cleanup() { served_.end(); }

    void aClientsStopEndsTheProgramsWait_data() {
        QTest::addColumn<int>("wait");
        QTest::addColumn<int>("from");
        QTest::newRow("typed, the wait service") << int(Wait::Service) << int(From::TypedLine);
        QTest::newRow("typed, g and wait") << int(Wait::Command) << int(From::TypedLine);
        QTest::newRow("a window's handler, the wait service") << int(Wait::Service) << int(From::WindowHandler);
        QTest::newRow("a window's handler, g and wait") << int(Wait::Command) << int(From::WindowHandler);
    }
    void aClientsStopEndsTheProgramsWait() {
        QFETCH(int, wait);
        QFETCH(int, from);
        const bool typed = From(from) == From::TypedLine;
        std::string why;
        CMainFrame* frame = served_.start(why);
        QVERIFY2(frame, why.c_str());
        QVERIFY(frame->router().run(kCmdScriptWindow));
        CScrWnd* window = CScrWnd::Current();
        QVERIFY(window);
        QToolButton* stop = toolButton(*frame, kCmdStop);
        QVERIFY(stop);
        const auto macros = desktop_.root() / "macros";
        std::filesystem::create_directories(macros);
        if (typed) writeTypedProgram(macros / "waiter.p", Wait(wait));
        else writeWindowProgram(macros / "waiter.p", Wait(wait));
        enter(*window, "macropath " + macros.string());
        enter(*window, "macro waiter");
        QMdiSubWindow* custom = nullptr;
        if (!typed) {
            frame->activateWindow();
            QTRY_VERIFY(frame->isActiveWindow());
            enter(*window, "waiter");
            QTRY_VERIFY2((custom = waitersWindow(*frame->mdiArea())), scriptOutput(*window).c_str());
            QTRY_VERIFY2(QApplication::focusWidget() && custom->isAncestorOf(QApplication::focusWidget()),
                         "the program's window never took the keys");
        }

        // The program waits under its STOP box, when typed.
        std::atomic<bool> waitingShown{!typed};
        ClientSaw saw;
        std::thread client([&] {
            helpers::AutomationClient c(served_.socket());
            const auto giveUp = Clock::now() + kSignWithin;
            while (!(waitingShown && runState(c) == kWaitedRunning)) {
                if (Clock::now() > giveUp) {
                    saw.done = true;
                    return;
                }
                std::this_thread::sleep_for(10ms);
            }
            saw.sign = true;
            // The run state asked at once behind the STOP, as a client that
            // does not wait for the answer asks it.
            saw.stopSent = Clock::now();
            const int stopId = c.send("Stop_exe");
            const int askId = stopId < 0 ? -1 : c.send("Check_run");
            if (askId >= 0 && c.awaitReply(stopId, 30s) == helpers::Heard::Reply) {
                saw.stopRet = c.ret();
                if (c.awaitReply(askId, 30s) == helpers::Heard::Reply)
                    saw.stateAfter = c.reply().value("out").toObject().value("state").toInt(-1);
            }
            saw.done = true;
        });
        bool endedByPerson = false;
        bool programReturned = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (typed && !waitingShown && shownStopBox(*window)) waitingShown = true;
            const bool late =
                saw.stopSent.load() != Clock::time_point{} && Clock::now() - saw.stopSent.load() > kGiveUpAfter;
            const bool noSign = saw.done && !saw.sign;
            if (!programReturned && !endedByPerson && (late || noSign)) {
                // The person ends what the client's STOP did not.
                endedByPerson = true;
                if (CStopDlg* box = shownStopBox(*window)) box->StopButton()->click();
                else QTest::mouseClick(stop, Qt::LeftButton);
            }
            if (programReturned && saw.done) QApplication::exit(0);
        });
        const int status = runEventLoop([&] {
            look.start(10);
            if (typed) enter(*window, "waiter");
            else QTest::keyClick(frame->QWidget::windowHandle(), 'a');
            programReturned = true;
        });
        look.stop();
        client.join();
        QCOMPARE(status, 0);
        const std::string shown = scriptOutput(*window);
        QVERIFY2(saw.sign, ("the target never ran while the program waited" +
                            std::string(typed ? " under its STOP box: " : ": ") + shown)
                               .c_str());
        QVERIFY2(!endedByPerson, ("the program still waited " + std::to_string(kGiveUpAfter.count()) +
                                  " s after the client's Stop_exe; the person's STOP ended it: " + shown)
                                     .c_str());
        QCOMPARE(saw.stopRet.load(), 1);
        QVERIFY2(saw.stateAfter.load() == kWaitedStopped,
                 ("Check_run sent right behind the Stop_exe said " + std::to_string(saw.stateAfter.load()))
                     .c_str());
        QVERIFY2(shown.find(kAfterTheWait) == std::string::npos,
                 ("the program ran on past its wait after the client's Stop_exe: " + shown).c_str());
        QVERIFY2(!shownStopBox(*window), "a STOP box stays up after the program ended");
        QVERIFY(!window->Model().console().busy());
        std::int32_t state = 0;
        QCOMPARE(VQB_Check_run(&state, 1), 1);
        QCOMPARE(state, kWaitedStopped);
    }
};

int runMacroWaitStopTests(int argc, char** argv) {
    MacroWaitStop tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "macro_wait_stop_test.moc"
