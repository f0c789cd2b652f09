// The target's turn over the real start-up and qelvarsim. Work holds the
// turn; whatever pump runs below it (a message box, a dialog's exec, a
// stray processEvents, the real progress box) delivers handlers one event
// deeper, and what they start of target work (a read, a write, a raw block,
// an upload, a go, a disconnect) is refused with the running-target answer
// before a byte is sent, while the work's own error and link stay as they
// were. And a STOP belongs to the work under way: a STOP on the listing's
// box leaves the next step whole, a STOP during a download ends it with
// 16203 and leaves the link in step, and the person's Stop during a run-state
// query on a slow link stops the running target.
#include "host/frame/app/core_functions.h"
#include "host/frame/app/desktop_startup.h"
#include "host/frame/app/qt_ui_services.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/views/vqb_tool_bar.h"
#include "host/srcwin/scr_wnd.h"
#include "host/srcwin/script_console.h"
#include "host/srcwin/script_window_model.h"
#include "host/srcwin/stop_dlg.h"
#include "platform/window/target_turn.h"
#include "support/module_builder.h"
#include "support/service_program.h"
#include "tests/host/gui/desktop_over_simulator.h"
#include "tests/host/gui/many_segments.h"
#include "tests/host/gui/script_line.h"
#include "tests/host/gui/simulator_desktop.h"
#include "tests/host/gui/simulator_gui_tests.h"
#include "tests/support/slowed_process.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTest>

#include <dlfcn.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qel::host::test {
namespace {

constexpr std::uint32_t kErrRunning = 16213;
constexpr std::uint32_t kErrCancelled = 16203;
constexpr std::uint32_t kWritten = 0x2000;
constexpr std::uint32_t kWorksError = 6609;
constexpr std::int32_t kStopped = 261;
constexpr std::int32_t kRunning = 260;

// The pumps target work may run below itself, none of them told of the work.
enum class Pump { MessageBox, DialogExec, ProcessEvents, ProgressBox };

struct NamedPump {
    const char* name;
    Pump pump;
};
constexpr NamedPump kPumps[] = {{"a message box", Pump::MessageBox},
                                {"a dialog's exec", Pump::DialogExec},
                                {"processEvents", Pump::ProcessEvents},
                                {"the progress box", Pump::ProgressBox}};

// Runs `handler` from a zero timer that `pump` delivers, then returns.
void deliverThrough(Pump pump, const std::function<void()>& handler) {
    bool ran = false;
    const auto run = [&] {
        if (ran) return;
        ran = true;
        handler();
    };
    switch (pump) {
    case Pump::MessageBox: {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Work"), QStringLiteral("under way"));
        QTimer::singleShot(0, &box, [&] {
            run();
            box.accept();
        });
        box.exec();
        break;
    }
    case Pump::DialogExec: {
        QDialog dialog;
        QTimer::singleShot(0, &dialog, [&] {
            run();
            dialog.accept();
        });
        dialog.exec();
        break;
    }
    case Pump::ProcessEvents: {
        QTimer::singleShot(0, run);
        QElapsedTimer waited;
        waited.start();
        while (!ran && !waited.hasExpired(5000)) QApplication::processEvents();
        break;
    }
    case Pump::ProgressBox: {
        QtUiServices services;
        auto progress = services.openProgress("Work", "under way", true);
        QTimer::singleShot(0, run);
        QElapsedTimer waited;
        waited.start();
        for (int i = 0; !ran && !waited.hasExpired(5000); ++i) {
            progress->setText(std::to_string(i));
            progress->setPercent(i % 100);
            (void)progress->cancelled();
        }
        break;
    }
    }
    QVERIFY2(ran, "the pump never delivered the handler");
}

// The link library the core bound, for raw blocks as the macro engine and
// the automation server send them.
struct RawLink {
    RawLink() : library(dlopen("libparlex.so", RTLD_NOW | RTLD_NOLOAD)) {
        if (!library) return;
        send = reinterpret_cast<int (*)(const char*, std::int32_t)>(dlsym(library, "COM_SendBlock"));
        lastError = reinterpret_cast<std::int32_t (*)()>(dlsym(library, "COM_GetLastError"));
    }
    ~RawLink() {
        if (library) dlclose(library);
    }
    void* library = nullptr;
    int (*send)(const char*, std::int32_t) = nullptr;
    std::int32_t (*lastError)() = nullptr;
};

// One caller's attempt from inside the work: what it returned, the error.
struct Attempt {
    std::string caller;
    int result = -1;
    std::uint32_t error = 0;
};

std::string report(const std::vector<Attempt>& attempts) {
    std::string text;
    for (const Attempt& a : attempts)
        text += a.caller + ": " + std::to_string(a.result) + " error " + std::to_string(a.error) + "\n";
    return text;
}

// The script window, opened from the menu as the person does.
CScrWnd* scriptWindow(CMainFrame& frame) {
    return frame.router().run(kCmdScriptWindow) ? CScrWnd::Current() : nullptr;
}

// How an exchange is left before its end, by a caller that has returned.
enum class LeftExchange { MacroProgram, ExportedSend };

struct NamedLeftExchange {
    const char* name;
    LeftExchange left;
};
constexpr NamedLeftExchange kLeftExchanges[] = {
    {"a macro program that ends between its send and its receive", LeftExchange::MacroProgram},
    {"in3_send_action without its receive", LeftExchange::ExportedSend},
};

// The reset vector's query: "1F", one text reply.
constexpr std::uint16_t kResetVectorQuery = ('1' << 8) | 'F';

// The program: INT 60 sends the command's code, INT 63 the frame; it ends
// without INT 64, which would take the reply.
void writeSendOnly(const std::filesystem::path& file) {
    namespace m = qel::test::macro;
    m::ServiceProgram program({m::svc(60, {std::uint32_t(kResetVectorQuery)}), m::svc(63)});
    program.finish();
    m::ModuleBuilder builder;
    builder.loadAddress(program.code.origin()).image(program.code.bytes());
    const m::Bytes module = builder.build();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(module.data()), std::streamsize(module.size()));
}

// The core library the desktop bound, for the primitives it exports beyond
// what the desktop binds.
struct CorePrimitives {
    CorePrimitives() : library(dlopen("libqelvardll.so", RTLD_NOW | RTLD_NOLOAD)) {
        if (!library) return;
        sendCommand = reinterpret_cast<void (*)(std::uint16_t)>(dlsym(library, "in3_send_command"));
        sendAction = reinterpret_cast<std::int32_t (*)()>(dlsym(library, "in3_send_action"));
    }
    ~CorePrimitives() {
        if (library) dlclose(library);
    }
    bool complete() const { return sendCommand && sendAction; }
    void* library = nullptr;
    void (*sendCommand)(std::uint16_t) = nullptr;
    std::int32_t (*sendAction)() = nullptr;
};

QToolButton* turnGateButton(CMainFrame& frame, std::uint32_t id) {
    QAction* action = frame.action(id);
    return action ? qobject_cast<QToolButton*>(frame.mainToolBar()->widgetForAction(action)) : nullptr;
}

// Go, Step, Over, Return and Reset, usable.
bool turnGateRunButtonsUsable(CMainFrame& frame) {
    for (const std::uint32_t id : {kCmdGo, kCmdStep, kCmdOver, kCmdReturn, kCmdReset}) {
        const QToolButton* button = turnGateButton(frame, id);
        if (!button || !button->isEnabled()) return false;
    }
    return true;
}

std::int32_t runState() {
    std::int32_t state = 0;
    if (!coreFunctions().IN1_Check_run(&state)) return 0;
    return state;
}

}  // namespace

class TargetTurnGate : public QObject {
    Q_OBJECT

private:
    SimulatorDesktop desktop_{"qelvar-target-turn-"};
    std::filesystem::path many_;

private slots:
    void initTestCase() {
        many_ = desktop_.root() / "many" / "many.elf";
        if (!desktop_.buildProgram() || !buildManySegments(many_)) QSKIP("gcc -m32 is not usable here");
    }
    void init() { desktop_.begin(); }
    void cleanup() { desktop_.end(); }

    void nestedTargetWorkIsRefusedWhateverPumpDeliversIt_data() {
        QTest::addColumn<int>("pump");
        for (const NamedPump& named : kPumps) QTest::addRow("%s", named.name) << int(named.pump);
    }
    void nestedTargetWorkIsRefusedWhateverPumpDeliversIt() {
        QFETCH(int, pump);
        std::string why;
        auto startup = desktop_.started(why);
        QVERIFY2(startup, why.c_str());
        const CoreFunctions& core = coreFunctions();
        RawLink raw;
        QVERIFY(raw.send && raw.lastError);
        const auto upload = desktop_.root() / "nested-upload.bin";
        std::filesystem::remove(upload);

        std::vector<Attempt> attempts;
        bool workTookTheTurn = false;
        std::uint32_t workErrorAfter = 1;
        QTimer::singleShot(0, [&] {
            // Work as the core's own holds the turn, at the loop's depth.
            const win::TargetTurn work;
            workTookTheTurn = bool(work);
            // The work's own error, which the handlers' refusals must leave alone.
            core.ERR_SetErrID(kWorksError);
            deliverThrough(Pump(pump), [&] {
                const auto attempt = [&](const char* caller, const std::function<int()>& call) {
                    const int result = call();
                    attempts.push_back({caller, result, core.ERR_GetErrID()});
                };
                std::array<std::uint8_t, 4> bytes{};
                attempt("a read", [&] { return core.IN1_Get_MemNC(0x1000, 4, bytes.data()); });
                const std::uint8_t mark = 0xA5;
                attempt("a write", [&] { return core.IN1_Put_Mem(kWritten, 1, &mark); });
                attempt("an upload",
                        [&] { return core.LOAD_UploadBin(0x1000, 0x10FF, upload.string().c_str()); });
                attempt("a go", [&] { return core.IN1_Go_exe(0x10000); });
                attempt("a disconnect", [&] { return core.IN1_Dis_Connect(); });
                const char block[] = "(00)";
                const int sent = raw.send(block, 4);
                attempts.push_back({"a raw block", sent, std::uint32_t(raw.lastError())});
            });
            workErrorAfter = core.ERR_GetErrID();
            QApplication::exit(0);
        });
        QCOMPARE(runBoundedLoop(std::chrono::minutes(1), "the work's attempts through the pump, from the loop", kNeverEnded), 0);

        QVERIFY(workTookTheTurn);
        QCOMPARE(attempts.size(), std::size_t(6));
        for (const Attempt& a : attempts) {
            QVERIFY2(a.result == 0, report(attempts).c_str());
            QVERIFY2(a.error == kErrRunning, report(attempts).c_str());
        }
        QCOMPARE(workErrorAfter, kWorksError);
        // Nothing reached the target: the write is not in memory, the link
        // answers in step, the target never ran, no file was written.
        std::uint8_t byte = 0xFF;
        QCOMPARE(core.IN1_Get_Mem(kWritten, 1, &byte), 1);
        QCOMPARE(int(byte), 0);
        std::uint32_t pc = 0;
        QCOMPARE(core.IN1_Get_PC(&pc), 1);
        QCOMPARE(runState(), kStopped);
        QVERIFY(!std::filesystem::exists(upload));
        QCOMPARE(startup->ExitInstance(), 0);
    }

    // STOP on the listing's box ends the listing; after `reset` the next
    // `si 600` runs its 600 instructions from the start.
    void aStopOnAListingLeavesTheNextStepWhole() {
        std::string why;
        auto startup = desktop_.started(why);
        QVERIFY2(startup, why.c_str());
        CScrWnd* window = scriptWindow(*startup->frame());
        QVERIFY(window);

        bool stopped = false;
        QTimer whileItRuns;
        QObject::connect(&whileItRuns, &QTimer::timeout, [&] {
            CStopDlg* box = window->StopDialog();
            if (stopped || !box || !box->isVisible()) return;
            stopped = true;
            box->StopButton()->click();
        });
        std::uint32_t pcAfterStep = 0;
        QTimer::singleShot(0, [&] {
            whileItRuns.start(20);
            enter(*window, "db 0,ffffff");
            whileItRuns.stop();
            enter(*window, "reset");
            enter(*window, "si 600");
            coreFunctions().IN1_Get_PC(&pcAfterStep);
            QApplication::exit(0);
        });
        QCOMPARE(runBoundedLoop(std::chrono::minutes(1), "the listing stopped, the reset and the steps after it", kNeverEnded), 0);
        QVERIFY(stopped);
        QCOMPARE(pcAfterStep, 0x10000u);
        QCOMPARE(startup->ExitInstance(), 0);
    }

    // A client's or the person's STOP during a slowed download: the load ends
    // with 16203 within a second, and the link answers at once after it.
    void aStopDuringADownloadEndsItAndLeavesTheLinkInStep() {
        std::string why;
        auto startup = desktop_.started(why);
        QVERIFY2(startup, why.c_str());
        ui::installUiServices(std::make_shared<QtUiServices>());
        CScrWnd* window = scriptWindow(*startup->frame());
        QVERIFY(window);

        bool stopped = false;
        int stopAnswer = -1;
        QElapsedTimer sinceStop;
        QTimer whileItLoads;
        QObject::connect(&whileItLoads, &QTimer::timeout, [&] {
            QProgressDialog* box = loadingBox();
            if (stopped || !box || box->value() <= 0) return;
            stopped = true;
            sinceStop.start();
            stopAnswer = coreFunctions().IN1_Stop_exe();
        });
        qint64 returnedAfter = -1;
        int pcRead = 0;
        int memoryRead = 0;
        std::optional<qel::test::SlowedProcess> slowed;
        QTimer::singleShot(0, [&] {
            slowed.emplace(desktop_.simulatorPid(), kSlowedRunning, kSlowedStopped);
            whileItLoads.start(10);
            enter(*window, "l " + many_.string());
            if (stopped) returnedAfter = sinceStop.elapsed();
            whileItLoads.stop();
            slowed.reset();
            std::uint32_t pc = 0;
            pcRead = coreFunctions().IN1_Get_PC(&pc);
            std::array<std::uint8_t, 16> bytes{};
            memoryRead = coreFunctions().IN1_Get_Mem(0x10000, std::uint32_t(bytes.size()), bytes.data());
            QApplication::exit(0);
        });
        QCOMPARE(runBoundedLoop(std::chrono::minutes(1), "the download stopped and the reads after it", kNeverEnded), 0);
        slowed.reset();
        QVERIFY2(stopped, "the box never showed progress");
        QCOMPARE(stopAnswer, 1);
        QVERIFY2(returnedAfter >= 0 && returnedAfter < 1000, std::to_string(returnedAfter).c_str());
        bool cancelled = false;
        for (const std::string& line : window->Model().console().lines())
            cancelled = cancelled || line.find("ERROR " + std::to_string(kErrCancelled)) != std::string::npos;
        QVERIFY2(cancelled, "no ERROR 16203 in the script window");
        QCOMPARE(pcRead, 1);
        QCOMPARE(memoryRead, 1);
        QCOMPARE(startup->ExitInstance(), 0);
    }

    // An exchange left before its end by a caller that has returned ends
    // its turn with that call: the tool bar comes back usable and stays so,
    // and the person's click on Step runs the step.
    void anExchangeLeftByItsCallerEndsWithTheCall_data() {
        QTest::addColumn<int>("left");
        for (const NamedLeftExchange& named : kLeftExchanges) QTest::addRow("%s", named.name) << int(named.left);
    }
    void anExchangeLeftByItsCallerEndsWithTheCall() {
        QFETCH(int, left);
        const auto macros = desktop_.root() / "macros";
        std::filesystem::create_directories(macros);
        writeSendOnly(macros / "sendonly.p");
        std::string why;
        auto startup = desktop_.startedOnScreen(why);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        CScrWnd* window = scriptWindow(frame);
        QVERIFY(window);
        const CorePrimitives core;
        QVERIFY(core.complete());
        QTRY_VERIFY(turnGateRunButtonsUsable(frame));
        std::uint32_t pcBefore = 0;
        QCOMPARE(coreFunctions().IN1_Get_PC(&pcBefore), 1);

        // Left by a handler of an event, as the person's line or a client's
        // call leaves it, run by the application's own loop.
        QTimer::singleShot(0, [&] {
            switch (LeftExchange(left)) {
            case LeftExchange::MacroProgram:
                enter(*window, "macropath " + macros.string());
                enter(*window, "macro sendonly");
                enter(*window, "sendonly");
                break;
            case LeftExchange::ExportedSend:
                core.sendCommand(kResetVectorQuery);
                core.sendAction();
                break;
            }
            QApplication::exit(0);
        });
        QCOMPARE(runBoundedLoop(std::chrono::minutes(1), "the macro program that leaves its exchange, run from the loop", kNeverEnded), 0);
        QVERIFY(!window->Model().console().busy());
        QTRY_VERIFY_WITH_TIMEOUT(turnGateRunButtonsUsable(frame), 2000);
        // Well past the time a bar greys for work that lasts.
        QTest::qWait(500);
        QVERIFY2(turnGateRunButtonsUsable(frame), "the tool bar went grey after the call");
        QVERIFY2(!win::targetTurnHeld(), "the turn outlived the call that left the exchange");

        QTest::mouseClick(turnGateButton(frame, kCmdStep), Qt::LeftButton);
        std::uint32_t pcAfter = 0;
        QTRY_VERIFY(coreFunctions().IN1_Get_PC(&pcAfter) == 1 && pcAfter != pcBefore);
        QTRY_VERIFY(turnGateRunButtonsUsable(frame));
        std::array<std::uint8_t, 4> bytes{};
        QCOMPARE(coreFunctions().IN1_Get_Mem(0x10000, std::uint32_t(bytes.size()), bytes.data()), 1);
        QCOMPARE(startup->ExitInstance(), 0);
    }

    // Nothing else going on: the target runs, the link is slow, and the
    // person's Stop comes while the run-state query waits for its reply.
    void theStopDuringARunStateQueryStopsTheRunningTarget() {
        std::string why;
        auto startup = desktop_.started(why);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        // The example runs on from where it stands, as after the person's Go.
        std::uint32_t pc = 0;
        QCOMPARE(coreFunctions().IN1_Get_PC(&pc), 1);
        QCOMPARE(coreFunctions().IN1_Go_exe(pc), 1);
        QCOMPARE(runState(), kRunning);

        bool stopGiven = false;
        bool fired = false;
        bool inWork = false;
        std::int32_t queried = 0;
        std::optional<qel::test::SlowedProcess> slowed;
        QTimer::singleShot(0, [&] {
            slowed.emplace(desktop_.simulatorPid(), std::chrono::milliseconds(5), std::chrono::milliseconds(300));
            qel::test::SlowedProcess::waitUntilHeld(desktop_.simulatorPid());
            QTimer stop;
            stop.setSingleShot(true);
            QObject::connect(&stop, &QTimer::timeout, [&] {
                fired = true;
                inWork = win::targetTurnHeld();
                stopGiven = frame.router().run(kCmdStop);
            });
            // Delivered by the first pump of the query's wait for its reply.
            stop.start(0);
            // The poller's query, its reply waited for in the link's pump.
            queried = runState();
            slowed.reset();
            QApplication::exit(0);
        });
        QCOMPARE(runBoundedLoop(std::chrono::minutes(1), "the run state's query, the Stop delivered inside it", kNeverEnded), 0);
        slowed.reset();
        QVERIFY2(fired && inWork, fired ? "the Stop came after the query" : "the query never pumped");
        QVERIFY(stopGiven);
        // The stop went out as the query's exchange ended: the query answers
        // with the target it left, not with the reply the stop overtook.
        QCOMPARE(queried, kStopped);
        QCOMPARE(runState(), kStopped);
        QCOMPARE(startup->ExitInstance(), 0);
    }
};

int runTargetTurnGateTests(int argc, char** argv) {
    TargetTurnGate tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "target_turn_gate_test.moc"
