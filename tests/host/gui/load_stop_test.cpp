// A client's load of a 4 MiB program on the person's desktop (the real
// start-up, its real progress boxes) over a slowed qelvarsim, by LoadFile or
// by a command line through Cmd_parse; another client's Stop_exe comes 10 to
// 140 ms after the load-begins event, a little later each round, while the
// file is read or its download starts. Every Stop_exe answered 1 ends the
// load: it answers 0 with 16203 as the load's error, and a Go_exe after it
// runs the target, which the next Stop_exe stops.
#include "host/frame/app/core_functions.h"
#include "host/frame/app/desktop_startup.h"
#include "host/frame/mainframe/main_frame.h"
#include "platform/window/target_turn.h"
#include "tests/host/gui/close_test_stand_ins.h"
#include "tests/host/gui/desktop_over_simulator.h"
#include "tests/host/gui/served_desktop.h"
#include "tests/host/gui/simulator_desktop.h"
#include "tests/host/gui/simulator_gui_tests.h"
#include "tests/support/slowed_process.h"

#include <QApplication>
#include <QJsonArray>
#include <QTimer>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qel::host::test {

// Named apart: the classes of the program are built as one unit.
namespace load_stop {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kRounds = 14;
constexpr auto kFirstDelay = 10ms;
constexpr auto kDelayStep = 10ms;
constexpr int kLoadBegins = 1034;
constexpr std::uint32_t kStopped = 16203;
constexpr std::size_t kBlockSize = std::size_t(4) << 20;
// Check_run's states.
constexpr int kRunning = 260;
constexpr int kStoppedState = 261;

// A loop at 1000h that calls a function for ever, its stack at 4000h.
const QJsonArray kLoop{0xCD, 0x00, 0x20, 0x00, 0xA1, 0x8E, 0xCC, 0x00, 0x10, 0x00};

int hr(helpers::AutomationClient& client) { return client.reply().value("hr").toInt(-1); }

// The example program with a block of 4 MiB at 100000h, whose download over
// the slowed link takes far longer than a round.
bool buildBigProgram(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::string block(kBlockSize, '\0');
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = char((i * 131 + i / 4099) & 0xFF);
    std::ofstream(folder / "block.bin", std::ios::binary).write(block.data(), std::streamsize(block.size()));
    const std::string build =
        "cd '" + folder.string() +
        "' && objcopy -I binary -O elf32-i386 -B i386 --rename-section .data=.block,alloc,load,contents "
        "block.bin block.o && gcc -m32 -O0 -gdwarf-2 -gstrict-dwarf -fno-pie -no-pie "
        "-fno-asynchronous-unwind-tables -ffreestanding -nostdlib -static -Wl,-e,main -Wl,-Ttext=0x10000 "
        "-Wl,-Tbss=0x400 -Wl,--section-start=.startup=0x18000 -Wl,--section-start=.vector=0xFFFFFC "
        "-Wl,--section-start=.block=0x100000 -Wl,--build-id=none -Wl,-n '" QELVAR_SOURCE_DIR
        "/examples/first_program.c' block.o -o big.elf 2>/dev/null";
    return std::system(build.c_str()) == 0;
}

// The current error as each piece of target work leaves it, heard at the
// end of its turn, with the moment.
class TurnEnds {
public:
    TurnEnds()
        : listener_([this] {
              const std::lock_guard lock(mutex_);
              ends_.push_back({Clock::now(), coreFunctions().ERR_GetErrID()});
          }) {}

    // The errors of the work that ended between the two moments, in order.
    std::vector<std::uint32_t> between(Clock::time_point from, Clock::time_point to) {
        const std::lock_guard lock(mutex_);
        std::vector<std::uint32_t> errors;
        for (const auto& [at, error] : ends_)
            if (at >= from && at <= to) errors.push_back(error);
        return errors;
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<Clock::time_point, std::uint32_t>> ends_;
    win::TargetTurnListener listener_;
};

// What went wrong in the clients' thread, for the test to report.
class Problems {
public:
    void add(int round, const std::string& what) {
        const std::lock_guard lock(mutex_);
        text_ += "round " + std::to_string(round) + ": " + what + "\n";
    }
    std::string text() {
        const std::lock_guard lock(mutex_);
        return text_;
    }

private:
    std::mutex mutex_;
    std::string text_;
};

class LoadStop : public QObject {
    Q_OBJECT

private:
    SimulatorDesktop desktop_{"qelvar-load-stop-"};
    std::filesystem::path big_;
    ServedDesktop served_{desktop_};

    // Check_run's state until it is `wanted`, for at most `limit`; -1 when
    // a call went unanswered.
    static int runStateBecomes(helpers::AutomationClient& client, int wanted, std::chrono::milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        int state = -1;
        do {
            if (client.call("Check_run", 5s) != helpers::Heard::Reply) return -1;
            state = client.reply().value("out").toObject().value("state").toInt(-1);
            if (state == wanted) return state;
            std::this_thread::sleep_for(10ms);
        } while (Clock::now() < deadline);
        return state;
    }

    // The rounds, from the clients' side; false once one went wrong.
    bool round(int number, const QString& method, const QJsonArray& params, TurnEnds& turnEnds,
               Problems& problems, int& stopsTaken) {
        helpers::AutomationClient worker(served_.socket());
        helpers::AutomationClient stopper(served_.socket());
        helpers::AutomationClient watcher(served_.socket());
        if (!worker.connected() || !stopper.connected() || !watcher.connected() ||
            watcher.call("advise", 5s) != helpers::Heard::Reply) {
            problems.add(number, "a client could not connect");
            return false;
        }
        const auto delay = kFirstDelay + kDelayStep * number;
        std::optional<qel::test::SlowedProcess> slowed;
        slowed.emplace(desktop_.simulatorPid(), kSlowedRunning, kSlowedStopped);
        std::atomic<Clock::time_point> answeredAt{};
        helpers::Heard heard = helpers::Heard::Nothing;
        std::thread loading([&] {
            heard = worker.call(method.toUtf8().constData(), 60s, params);
            answeredAt = Clock::now();
        });
        const bool began = watcher.hears(kLoadBegins, 20s);
        const auto beganAt = Clock::now();
        if (began) std::this_thread::sleep_for(delay);
        const bool stopHeard = began && stopper.call("Stop_exe", 5s) == helpers::Heard::Reply;
        loading.join();
        slowed.reset();
        if (!began) {
            problems.add(number, "the load never began");
            return false;
        }
        if (!stopHeard) {
            problems.add(number, "Stop_exe was not answered");
            return false;
        }
        if (heard != helpers::Heard::Reply) {
            problems.add(number, "the load was not answered");
            return false;
        }
        if (stopper.ret() == 1) {
            ++stopsTaken;
            const std::vector<std::uint32_t> errors = turnEnds.between(beganAt, answeredAt.load());
            std::string seen;
            for (std::uint32_t error : errors) seen += " " + std::to_string(error);
            // The load's turn is the first to end after its event was heard.
            if (worker.ret() != 0 || errors.empty() || errors.front() != kStopped) {
                problems.add(number, "Stop_exe " + std::to_string(delay.count()) + " ms after 1034 answered 1, the " +
                                         method.toStdString() + " answered " + std::to_string(worker.ret()) +
                                         " with the errors of the work ending since:" + seen);
                return false;
            }
        }
        // The stop touched nothing after the load: a run goes, and the next
        // Stop_exe ends it.
        helpers::AutomationClient& checker = stopper;
        if (checker.call("Put_reg", 5s, {17, 0x4000}) != helpers::Heard::Reply || hr(checker) != 0 ||
            checker.call("Put_PC", 5s, {0x1000}) != helpers::Heard::Reply || hr(checker) != 0) {
            problems.add(number, "the registers could not be set after the load");
            return false;
        }
        if (checker.call("Go_exe", 5s) != helpers::Heard::Reply || checker.ret() != 1) {
            problems.add(number, "Go_exe after the load answered " + std::to_string(checker.ret()));
            return false;
        }
        if (const int state = runStateBecomes(checker, kRunning, 5s); state != kRunning) {
            problems.add(number, "the target did not run after Go_exe: " + std::to_string(state));
            return false;
        }
        std::this_thread::sleep_for(100ms);
        if (const int state = runStateBecomes(checker, kRunning, 0ms); state != kRunning) {
            problems.add(number, "the run after the load was stopped: " + std::to_string(state));
            return false;
        }
        if (checker.call("Stop_exe", 5s) != helpers::Heard::Reply || checker.ret() != 1 ||
            runStateBecomes(checker, kStoppedState, 5s) != kStoppedState) {
            problems.add(number, "the run after the load did not stop");
            return false;
        }
        return true;
    }

private slots:
    void initTestCase() {
        big_ = desktop_.root() / "big" / "big.elf";
        if (!desktop_.buildProgram() || !buildBigProgram(big_.parent_path()))
            QSKIP("gcc -m32 or objcopy is not usable here");
    }
    void init() { desktop_.begin(SimulatorDesktop::Boxes::Shown); }
    void cleanup() { served_.end(); }

    void aStopSoonAfterALoadBeginsEndsIt_data() {
        QTest::addColumn<bool>("commandLine");
        QTest::newRow("LoadFile") << false;
        QTest::newRow("Cmd_parse") << true;
    }
    void aStopSoonAfterALoadBeginsEndsIt() {
        QFETCH(bool, commandLine);
        std::string why;
        CMainFrame* frame = served_.start(why);
        QVERIFY2(frame, why.c_str());
        const QString path = QString::fromStdString(big_.string());
        const QString method = commandLine ? "Cmd_parse" : "LoadFile";
        const QJsonArray params = commandLine ? QJsonArray{"load " + path} : QJsonArray{path, 4};

        TurnEnds turnEnds;
        Problems problems;
        int stopsTaken = 0;
        int rounds = 0;
        std::atomic<bool> done{false};
        std::thread clients;
        QTimer whenDone;
        QObject::connect(&whenDone, &QTimer::timeout, [&] {
            if (done) QApplication::exit(0);
        });
        const int status = runEventLoop(
            [&] {
                clients = std::thread([&] {
                    helpers::AutomationClient setter(served_.socket());
                    const bool loopWritten =
                        setter.call("Put_Mem_Array", 5s, {0x1000, int(kLoop.size()), 1, kLoop}) ==
                            helpers::Heard::Reply &&
                        hr(setter) == 0 &&
                        setter.call("Put_Mem_Array", 5s, {0x2000, 2, 1, QJsonArray{0xDE, 0xDF}}) ==
                            helpers::Heard::Reply &&
                        hr(setter) == 0;
                    if (!loopWritten) problems.add(0, "the loop could not be written");
                    for (int n = 0; loopWritten && n < kRounds; ++n, ++rounds) {
                        if (!round(n, method, params, turnEnds, problems, stopsTaken)) break;
                    }
                    done = true;
                });
                whenDone.start(10);
            },
            kNeverEnded);
        // Past the loop's minute, the desktop still serves the clients until
        // their bounded calls have ended: a round's few calls of 5 s at most,
        // within the entry's limit.
        {
            const LoopWatchdog clientsEnd(boundWithinEntry(std::chrono::seconds(40)) + kLoopReturns,
                                          "the clients' last calls after the event loop, served by the desktop",
                                          kNeverEnded);
            while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (clients.joinable()) clients.join();
        }
        const std::string report = problems.text();
        QVERIFY2(report.empty(), report.c_str());
        QCOMPARE(status, 0);
        QCOMPARE(rounds, kRounds);
        qInfo("%d of %d Stop_exe were taken by the load", stopsTaken, kRounds);
        QVERIFY2(stopsTaken > 0, "no Stop_exe reached a load");
    }
};

}  // namespace load_stop

int runLoadStopTests(int argc, char** argv) {
    load_stop::LoadStop tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "load_stop_test.moc"
