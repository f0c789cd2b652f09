// A person's desktop (its own process, offscreen, qelvarsim as the target)
// and the second starts that hand their requests to it over the real
// socket: what a second start reports is what the desktop does, however
// busy the desktop is (a program is not loaded while the target runs, and
// the second start says so), every one of many second starts at once says
// that it waits, and a peer that sends its record a byte at a time never
// holds the desktop up.
#include "host/frame/automation/local_socket.h"
#include "host/frame/automation/runtime_folder.h"
#include "tests/host/automation/automation_process_fixture.h"
#include "tests/host/frame/dulo_program_fixture.h"
#include "tests/support/desktop_start_files.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

namespace qel::host::automation::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kTargetRuns = 260;
constexpr const char* kWaits = "waiting for it to take the request";
constexpr const char* kTaken = "the running instance carries out the request";
constexpr const char* kTargetRunsText = "not loaded: the target program runs; stop it and start again";
constexpr const char* kWithdrawn = "the request was withdrawn";
constexpr const char* kPathTooLong =
    "not loaded: the program's path is longer than the running instance takes (2047 characters)";

class DesktopHandOverTest : public ProcessTest {
protected:
    void SetUp() override {
        ProcessTest::SetUp();
        init_ = folder_.path() / "init";
        std::filesystem::create_directories(init_);
        const auto program = qel::host::test::buildDuloProgram(folder_.path() / "program");
        if (!program) FAIL() << "gcc -m32 is not usable here";
        program_ = *program;
        std::string why;
        sim_ = qel::test::SimProcess::start("qelvarsim", {"--tcp", "0"}, why);
        ASSERT_TRUE(sim_) << why;
        const auto port = sim_->tcpPort();
        ASSERT_TRUE(port) << sim_->firstLine();
        // One instance only, a LAN link to the simulator, no start-up
        // sheets, ELF programs.
        qel::test::writeDefinitionFiles(init_);
        const auto mcu = init_ / "dulo.mcu";
        std::ofstream(mcu) << "0\n3FF\n400\n2BFF\nF80000\nFFFFFF\n";
        char portText[16];
        std::snprintf(portText, sizeof portText, "%X", unsigned(*port));
        std::ofstream(init_ / "vq_dove.ini")
            << "[PARLEX]\nIF=2\nIPADDR=127.0.0.1\nLANPORT=" << portText << "\n[MCU]\nPATH=" << mcu.string()
            << "\n[OTHER]\nHIDE=1\nFMT=3\nOMF=15\nLOADMODE=4\nAutoLoad=0\n[EMEM]\nNextHide=1\n[INIT]\nMULTIBOOT=0\n";
    }

    // The desktop, serving automation clients and listening for second starts.
    void startDesktop() {
        desktop_ = spawn({program("qelvar"), "-INITDIR=" + init_.string()});
        desktopErr_ = outputs_.second;
        // A person's desktop does not end with its last client: a probe may
        // come and go.
        ASSERT_TRUE(SocketClient(socket_, 30s).connected()) << readAll(desktopErr_);
        for (const auto& entry : std::filesystem::directory_iterator(runtime_ / "qelvar")) {
            const auto socket = entry.path() / qel::host::instanceFileName("handover", ".sock");
            if (std::filesystem::exists(socket)) handOver_ = socket;
        }
        ASSERT_FALSE(handOver_.empty()) << "the desktop does not listen for second starts";
    }

    pid_t secondStart(const std::string& load = {}) {
        return spawn({program("qelvar"), "-INITDIR=" + init_.string(), "-LOAD=" + (load.empty() ? program_.string() : load)});
    }

    // An absolute path of exactly `length` bytes; nothing is there.
    std::string pathOfLength(std::size_t length) const {
        std::string path = (folder_.path() / "p").string();
        path.append(length - std::min(length, path.size()), 'p');
        return path;
    }

    // Nothing was loaded, and nothing will be for a request made before:
    // the desktop takes second starts' requests one after the other, so a
    // second start it answers without loading (its path too long), once it
    // has its answer, shows that any load carried out for an earlier
    // request has ended. One under way still would have been said instead
    // ("is loading a program").
    void expectNothingLoadedAfterwards(SocketClient& client, const char* what) {
        const pid_t sentinel = secondStart(pathOfLength(2048));
        EXPECT_EQ(waitFor(sentinel, 60s), 1) << lastErr();
        EXPECT_NE(lastErr().find(kPathTooLong), std::string::npos) << what << ": " << lastErr();
        EXPECT_EQ(dulo(client), 0) << what;
    }

    // What the last program spawned wrote to standard error once it says
    // `text`, or all it wrote when it did not within the wait.
    std::string lastErrOnceItSays(const char* text, std::chrono::milliseconds wait = 30s) const {
        const auto end = Clock::now() + wait;
        std::string said = lastErr();
        while (said.find(text) == std::string::npos && Clock::now() < end) {
            std::this_thread::sleep_for(20ms);
            said = lastErr();
        }
        return said;
    }

    // The program's entry point as the desktop's symbols have it; 0 when no
    // program is loaded.
    static int dulo(SocketClient& client) {
        const QJsonObject reply = client.call("SymToVal", {1, "dulo_sub"});
        return reply.value("hr").toInt(-1) == 0 ? reply.value("out").toObject().value("value").toInt() : 0;
    }
    static bool loadedWithin(SocketClient& client, std::chrono::milliseconds wait) {
        const auto end = Clock::now() + wait;
        while (dulo(client) != int(qel::host::test::kDuloSub)) {
            if (Clock::now() > end) return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }

    static bool runsWithin(SocketClient& client, std::chrono::milliseconds wait) {
        const auto end = Clock::now() + wait;
        while (client.call("Check_run").value("out").toObject().value("state").toInt() != kTargetRuns) {
            if (Clock::now() > end) return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    // A hand-over the desktop refuses at once (its record announces more
    // than any record holds): answered, it shows that the connections queued
    // before it have been read.
    int refusedSentinel() const {
        const int fd = connectTo(handOver_).release();
        std::uint8_t answer = 0;
        const std::uint8_t length[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        pollfd ready{fd, POLLIN, 0};
        const bool answered = fd >= 0 && ::send(fd, length, 4, MSG_NOSIGNAL) == 4 && ::poll(&ready, 1, 10000) == 1 &&
                              ::recv(fd, &answer, 1, 0) == 1;
        ::close(fd);
        return answered ? answer : -1;
    }

    std::filesystem::path init_;
    std::filesystem::path program_;
    std::filesystem::path handOver_;
    std::filesystem::path desktopErr_;
    std::optional<qel::test::SimProcess> sim_;
    pid_t desktop_ = -1;
};

// A desktop killed (kill -9) leaves its lock and its sockets behind: the
// next start takes them over without a word about them, and serves its
// clients and the second starts.
TEST_F(DesktopHandOverTest, TheStartAfterAKilledDesktopTakesOverWhatItLeftWithoutAWord) {
    startDesktop();
    if (HasFatalFailure()) return;
    ASSERT_EQ(::kill(desktop_, SIGKILL), 0);
    ASSERT_EQ(waitFor(desktop_, 30s), 128);
    const auto folder = handOver_.parent_path();
    EXPECT_EQ(folder, socket_.parent_path()) << "the lock and the automation socket are in folders of their own";
    for (const std::string& left : {qel::host::instanceFileName("instance", ".lock"),
                                    qel::host::instanceFileName("handover", ".sock"), std::string("automation")}) {
        std::error_code error;
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(folder / left, error))) << left;
    }
    startDesktop();
    if (HasFatalFailure()) return;
    const pid_t second = secondStart();
    EXPECT_EQ(waitFor(second, 60s), 0) << lastErr();
    EXPECT_NE(lastErr().find(kTaken), std::string::npos) << lastErr();
    std::istringstream said(readAll(desktopErr_));
    for (std::string line; std::getline(said, line);) EXPECT_FALSE(line.starts_with("qelvar:")) << line;
}

// The desktop stopped (SIGSTOP) stands for one that runs long work without
// letting events through: a slow download.
TEST_F(DesktopHandOverTest, OverADesktopThatDoesNotLetEventsThroughRefusedIsNotRunAndTakenIsRun) {
    startDesktop();
    if (HasFatalFailure()) return;
    SocketClient client(socket_);
    ASSERT_TRUE(client.connected());
    ASSERT_EQ(dulo(client), 0) << "a program is loaded already";
    const struct {
        const char* name;
        bool stopsWaiting;  // Ctrl+C on its terminal
        int status;
        const char* says;
        bool loaded;
    } cases[] = {
        {"a second start that stops waiting", true, 1, kWithdrawn, false},
        {"a second start that waits", false, 0, kTaken, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::kill(desktop_, SIGSTOP), 0);
        const pid_t second = secondStart();
        const std::string waits = lastErrOnceItSays(kWaits);
        EXPECT_NE(waits.find(kWaits), std::string::npos) << waits;
        if (c.stopsWaiting) {
            ::kill(second, SIGINT);
            EXPECT_EQ(waitFor(second, 10s), c.status);
        }
        ASSERT_EQ(::kill(desktop_, SIGCONT), 0);
        if (!c.stopsWaiting) {
            EXPECT_EQ(waitFor(second, 30s), c.status);
        }
        EXPECT_NE(lastErr().find(c.says), std::string::npos) << lastErr();
        if (c.loaded) {
            EXPECT_TRUE(loadedWithin(client, 30s)) << readAll(desktopErr_);
        } else {
            EXPECT_EQ(refusedSentinel(), 3);
            expectNothingLoadedAfterwards(client, "a request its sender withdrew was carried out");
        }
    }
}

// An automation call that waits for the target lets events through while
// it runs (from PC 0 on zeroed memory Return_exe steps until a stop): a
// request is taken only once the call has returned, and then carried out;
// other clients' calls wait for it as well, and a Stop_exe ends it.
TEST_F(DesktopHandOverTest, OverADesktopInAWaitingCallTheRequestIsTakenAfterItAndRun) {
    startDesktop();
    if (HasFatalFailure()) return;
    SocketClient waiting(socket_);
    SocketClient other(socket_);
    ASSERT_TRUE(waiting.connected() && other.connected());
    ASSERT_EQ(other.call("Put_PC", {0}).value("hr").toInt(-1), 0) << readAll(desktopErr_);
    const int waited = waiting.send("Return_exe");
    ASSERT_TRUE(runsWithin(other, 5s));

    const pid_t second = secondStart();
    const std::string waits = lastErrOnceItSays(kWaits);
    EXPECT_NE(waits.find(kWaits), std::string::npos) << waits;
    // A client's call waits for the running one too.
    SocketClient reader(socket_);
    const int asked = reader.send("SymToVal", {1, "dulo_sub"});
    EXPECT_TRUE(reader.reply(asked, 300ms).isEmpty()) << "answered under the waiting call";

    EXPECT_EQ(other.call("Stop_exe").value("out").toObject().value("ret").toInt(), 1);
    EXPECT_FALSE(waiting.reply(waited, 10s).isEmpty()) << "Return_exe did not return";
    EXPECT_FALSE(reader.reply(asked, 10s).isEmpty()) << "the waiting client's call never answered";
    EXPECT_EQ(waitFor(second, 30s), 0) << lastErr();
    EXPECT_NE(lastErr().find(kTaken), std::string::npos) << lastErr();
    EXPECT_TRUE(loadedWithin(other, 30s)) << readAll(desktopErr_);
}

// After `g` the target runs: a second start is told that its program is not
// loaded and why, ends with status 1, and nothing is loaded, then or after
// the target has stopped.
TEST_F(DesktopHandOverTest, WhileTheTargetRunsASecondStartIsToldItsProgramIsNotLoaded) {
    startDesktop();
    if (HasFatalFailure()) return;
    SocketClient client(socket_);
    ASSERT_TRUE(client.connected());
    ASSERT_EQ(dulo(client), 0) << "a program is loaded already";
    // JMP 0x001000 at 0x1000: the target runs until it is stopped.
    const int jumpToItself[] = {0xCC, 0x00, 0x10, 0x00};
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(client.call("Put_Mem", {0x1000 + i, 1, jumpToItself[i]}).value("hr").toInt(-1), 0);
    ASSERT_EQ(client.call("Put_PC", {0x1000}).value("hr").toInt(-1), 0) << readAll(desktopErr_);
    ASSERT_EQ(client.call("Go_exe").value("hr").toInt(-1), 0) << readAll(desktopErr_);
    ASSERT_TRUE(runsWithin(client, 5s));

    const pid_t second = secondStart();
    EXPECT_EQ(waitFor(second, 30s), 1) << lastErr();
    EXPECT_NE(lastErr().find(kTargetRunsText), std::string::npos) << lastErr();
    EXPECT_EQ(client.call("Check_run").value("out").toObject().value("state").toInt(), kTargetRuns)
        << "the target stopped by itself: the case shows nothing";
    EXPECT_EQ(dulo(client), 0) << "loaded while the target runs";
    EXPECT_EQ(client.call("Stop_exe").value("out").toObject().value("ret").toInt(), 1);
    expectNothingLoadedAfterwards(client, "loaded once the target stopped");
}

// Thirty second starts at once over a desktop that lets no events through
// (stopped): more than it serves and queues, yet every one says that it
// waits; each withdrawn ends with status 1, and the desktop, going on, still
// takes the next second start.
TEST_F(DesktopHandOverTest, EveryOneOfManySecondStartsOverABusyDesktopSaysThatItWaits) {
    constexpr int kStarts = 30;
    startDesktop();
    if (HasFatalFailure()) return;
    SocketClient client(socket_);
    ASSERT_TRUE(client.connected());
    ASSERT_EQ(::kill(desktop_, SIGSTOP), 0);
    std::vector<std::pair<pid_t, std::filesystem::path>> starts;
    for (int i = 0; i < kStarts; ++i) {
        const pid_t pid = secondStart();
        starts.emplace_back(pid, outputs_.second);
    }
    // How long each takes to start up is the machine's; the second after
    // its hand-over began is the instance test's.
    const auto end = Clock::now() + 60s;
    int waiting = 0;
    for (const auto& [pid, err] : starts) {
        while (readAll(err).find(kWaits) == std::string::npos && Clock::now() < end) std::this_thread::sleep_for(20ms);
        if (readAll(err).find(kWaits) != std::string::npos) ++waiting;
    }
    EXPECT_EQ(waiting, kStarts) << "second starts that waited without a word";
    for (const auto& [pid, err] : starts) ::kill(pid, SIGINT);
    for (const auto& [pid, err] : starts) {
        EXPECT_EQ(waitFor(pid, 10s), 1);
        EXPECT_NE(readAll(err).find(kWithdrawn), std::string::npos) << readAll(err);
    }
    ASSERT_EQ(::kill(desktop_, SIGCONT), 0);
    expectNothingLoadedAfterwards(client, "a withdrawn request was carried out");
    const pid_t next = secondStart();
    EXPECT_EQ(waitFor(next, 30s), 0) << lastErr();
    EXPECT_TRUE(loadedWithin(client, 30s)) << readAll(desktopErr_);
}

// A same-user peer that announces a record and sends it a byte every 0.4 s:
// the desktop answers Get_PC within 1.5 s all along, and closes the peer's
// connection at the deadline without an answer.
TEST_F(DesktopHandOverTest, APeerThatTricklesItsRecordNeitherFreezesTheDesktopNorStays) {
    startDesktop();
    if (HasFatalFailure()) return;
    SocketClient client(socket_);
    ASSERT_TRUE(client.connected());
    ASSERT_EQ(client.call("Get_PC").value("hr").toInt(-1), 0);

    std::atomic<bool> done{false};
    std::atomic<long> closedAfterMs{-1};
    std::atomic<int> answers{0};
    std::thread trickler([&] {
        const int fd = connectTo(handOver_).release();
        if (fd < 0) return;
        const auto start = Clock::now();
        const std::uint8_t length[4] = {0xF4, 0x01, 0x00, 0x00};  // 500 bytes
        ::send(fd, length, sizeof length, MSG_NOSIGNAL);
        while (!done && Clock::now() - start < 5s) {
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 400) == 1) {
                std::uint8_t byte = 0;
                if (::recv(fd, &byte, 1, 0) == 1) {
                    ++answers;
                    continue;
                }
                closedAfterMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
                break;
            }
            const std::uint8_t byte = 'x';
            ::send(fd, &byte, 1, MSG_NOSIGNAL);
        }
        ::close(fd);
    });
    const auto start = Clock::now();
    std::chrono::milliseconds slowest{0};
    int calls = 0;
    while (Clock::now() - start < 4s) {
        const auto asked = Clock::now();
        const QJsonObject reply = client.call("Get_PC", {}, 10s);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
        slowest = std::max(slowest, took);
        ++calls;
        ASSERT_EQ(reply.value("hr").toInt(-1), 0) << "Get_PC unanswered";
        std::this_thread::sleep_for(100ms);
    }
    done = true;
    trickler.join();
    EXPECT_LT(slowest, 1500ms) << "the slowest of " << calls << " Get_PC calls";
    EXPECT_GE(closedAfterMs.load(), 900) << "closed before the deadline";
    EXPECT_LE(closedAfterMs.load(), 2000) << "kept past the deadline (-1: never closed)";
    EXPECT_EQ(answers.load(), 0) << "a record never whole was answered";

    // The desktop still takes a second start's request.
    const pid_t second = secondStart();
    EXPECT_EQ(waitFor(second, 30s), 0) << lastErr();
    EXPECT_TRUE(loadedWithin(client, 30s)) << readAll(desktopErr_);
}

// A second start whose path is longer than the desktop loads is told so,
// however long: just over the limit, just over what the system allows in a
// path, and far beyond. Nothing is loaded, and the desktop then loads a
// path it takes.
TEST_F(DesktopHandOverTest, EveryPathOverTheLimitIsToldItIsTooLongAndNotLoaded) {
    startDesktop();
    if (HasFatalFailure()) return;
    SocketClient client(socket_);
    ASSERT_TRUE(client.connected());
    for (const std::size_t length : {std::size_t(2048), std::size_t(4097), std::size_t(5000)}) {
        SCOPED_TRACE(std::to_string(length) + " bytes");
        const std::string path = pathOfLength(length);
        ASSERT_EQ(path.size(), length);
        const pid_t second = secondStart(path);
        EXPECT_EQ(waitFor(second, 60s), 1) << lastErr();
        EXPECT_NE(lastErr().find(kPathTooLong), std::string::npos) << lastErr();
        EXPECT_EQ(dulo(client), 0) << "a program was loaded";
    }
    const pid_t taken = secondStart();
    EXPECT_EQ(waitFor(taken, 60s), 0) << lastErr();
    EXPECT_TRUE(loadedWithin(client, 30s)) << readAll(desktopErr_);
}

}  // namespace
}  // namespace qel::host::automation::test
