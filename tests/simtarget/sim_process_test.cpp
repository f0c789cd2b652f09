// The real qelvarsim program, started as the debugger's tests start it.

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "tcp_client.h"
#include "tests/support/sim_process.h"
#include "tests/support/slowed_process.h"
#include "tests/support/child_end.h"

namespace qel::sim::test {
namespace {

const std::string kSim = std::string(QELVAR_BIN_DIR) + "/qelvarsim";

// "listening on 127.0.0.1:42373 (A585)": the port in decimal, then as the
// desktop's settings store it; -1 when the two differ or the line is another.
int portOf(const std::string& line) {
    const std::string prefix = "listening on 127.0.0.1:";
    if (line.rfind(prefix, 0) != 0) return -1;
    const unsigned port = static_cast<unsigned>(std::atoi(line.c_str() + prefix.size()));
    char expected[64];
    std::snprintf(expected, sizeof expected, "%s%u (%X)", prefix.c_str(), port, port);
    return port > 0 && line == expected ? static_cast<int>(port) : -1;
}

// A simulator that a busy machine leaves unscheduled for six seconds says
// that it serves only then: the start waits for that line, so that no link
// is opened before anyone serves it.
TEST(SimProcess, AStartWaitsForTheFirstLineOfASimulatorSlowToSayIt) {
    const auto shell = std::filesystem::relative("/bin/sh", ::qel::test::binDir());
    std::string why;
    auto started = ::qel::test::SimProcess::start(shell.string(), {"-c", "sleep 6; echo serving lpt; exec sleep 60"}, why);
    ASSERT_TRUE(started) << why;
    EXPECT_EQ(started->firstLine(), "serving lpt");
}

TEST(SimProcess, ServesOneTcpClientAtATimeAndEndsOnSigterm) {
    std::string why;
    auto started = ::qel::test::SimProcess::start("qelvarsim", {"--tcp", "0"}, why);
    ASSERT_TRUE(started) << why;
    auto& sim = *started;
    const int port = portOf(sim.firstLine());
    ASSERT_GT(port, 0) << sim.firstLine();

    int first = connectLocal(port);
    ASSERT_GE(first, 0);
    EXPECT_EQ(exchange(first, "(00)", 39).size(), 39u);
    // Noise and a split frame on the wire; the monitor still answers each
    // request in order.
    EXPECT_EQ(exchange(first, "xx(42" "001000" "0002" "0" "00" "5A)(4", 3), "(0)");
    EXPECT_EQ(exchange(first, "1" "001000" "0" "0002)", 6), "(0ZZ4C)");

    errno = 0;
    EXPECT_LT(connectLocal(port), 0);
    EXPECT_EQ(errno, ECONNREFUSED);

    ::close(first);
    int second = -1;
    for (int i = 0; i < 200 && second < 0; ++i) {
        second = connectLocal(port);
        if (second < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(second, 0);
    // Memory outlives the client: it is the board's.
    EXPECT_EQ(exchange(second, "(41" "001000" "0" "0002)", 6), "(0ZZ4C)");
    ::close(second);

    EXPECT_EQ(sim.terminate(), 0);
}

// The times the process's threads other than its first (which serves the
// link) went to sleep: a thread woken for nothing sleeps again.
long sleepsBesideTheLinkThread(pid_t pid) {
    long sleeps = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        if (task.path().filename() == std::to_string(pid)) continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) sleeps += std::atol(line.c_str() + 24);
        }
    }
    return sleeps;
}

// A simulator over TCP with a client that has had its first answer: every
// thread has started and settled. The client is -1 when either failed, and
// `why` says what.
struct SettledClient {
    std::optional<::qel::test::SimProcess> sim;
    int fd = -1;
    std::string why;
    SettledClient() {
        sim = ::qel::test::SimProcess::start("qelvarsim", {"--tcp", "0"}, why);
        if (!sim) return;
        const int port = portOf(sim->firstLine());
        fd = port > 0 ? connectLocal(port) : -1;
        if (fd >= 0 && exchange(fd, "(00)", 39).size() != 39u) {
            ::close(fd);
            fd = -1;
        }
        if (fd < 0) why = "no first answer from the simulator: " + sim->firstLine();
    }
    ~SettledClient() {
        if (fd >= 0) ::close(fd);
    }
    SettledClient(const SettledClient&) = delete;
    SettledClient& operator=(const SettledClient&) = delete;
};

// A command to a stopped target is answered on the thread that read it,
// without waking the thread that runs the program: woken for each, it would
// cost every reply two hand-offs between the threads.
TEST(SimProcess, CommandsToAStoppedTargetLeaveTheRunningThreadAsleep) {
    SettledClient client;
    ASSERT_GE(client.fd, 0) << client.why;
    const auto& started = client.sim;
    const int fd = client.fd;
    constexpr int kCommands = 300;
    const long before = sleepsBesideTheLinkThread(started->pid());
    for (int i = 0; i < kCommands; ++i) ASSERT_EQ(exchange(fd, "(00)", 39).size(), 39u) << "command " << i;
    const long woken = sleepsBesideTheLinkThread(started->pid()) - before;
    EXPECT_LT(woken, kCommands / 10) << "the other threads slept " << woken << " times over " << kCommands
                                     << " commands";
}

// Time the simulator's link thread (its main thread) has run, in
// nanoseconds; -1 when the system does not say.
long long linkThreadRunTime(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    long long ran = -1;
    return in >> ran ? ran : -1;
}

// A client in a stream of commands is answered without the simulator
// sleeping between them; one that takes its time between commands (a
// person at the desktop, a script that works between its reads) is slept
// on, and costs the simulator no more time than the answers themselves.
TEST(SimProcess, AClientThatPausesBetweenCommandsIsSleptOn) {
    SettledClient client;
    ASSERT_GE(client.fd, 0) << client.why;
    const auto& started = client.sim;
    const int fd = client.fd;
    const long long before = linkThreadRunTime(started->pid());
    ASSERT_GE(before, 0) << "no /proc/" << started->pid() << "/schedstat";
    constexpr int kCommands = 100;
    for (int i = 0; i < kCommands; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(exchange(fd, "(00)", 39).size(), 39u) << "command " << i;
    }
    const auto ran = std::chrono::nanoseconds(linkThreadRunTime(started->pid()) - before);
    // Looking for each next command for its 200 us would take 20 ms here.
    EXPECT_LT(ran, std::chrono::milliseconds(8)) << "the link thread ran "
                                                 << std::chrono::duration<double, std::milli>(ran).count()
                                                 << " ms for " << kCommands << " commands";
}

TEST(SimProcess, EndsOnSigtermWhileAClientIsConnected) {
    std::string why;
    auto started = ::qel::test::SimProcess::start("qelvarsim", {"--tcp", "0", "--kind", "A"}, why);
    ASSERT_TRUE(started) << why;
    auto& sim = *started;
    const int port = portOf(sim.firstLine());
    ASSERT_GT(port, 0);
    int fd = connectLocal(port);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(exchange(fd, "(34)", 13), "(04000000000)");
    EXPECT_EQ(sim.terminate(), 0);
    ::close(fd);
}

TEST(SimProcess, ServesAPseudoTerminal) {
    std::string why;
    auto started = ::qel::test::SimProcess::start("qelvarsim", {"--pty"}, why);
    ASSERT_TRUE(started) << why;
    auto& sim = *started;
    ASSERT_EQ(sim.firstLine().rfind("/dev/pts/", 0), 0u) << sim.firstLine();
    int fd = ::open(sim.firstLine().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios raw{};
    ::tcgetattr(fd, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(fd, TCSANOW, &raw);
    EXPECT_EQ(exchange(fd, "(03)", 3), "(0)");
    EXPECT_EQ(exchange(fd, "(42" "000010" "0001" "0" "000D)(41" "000010" "0" "0001)", 9),
              "(0)(0\rF3)");
    ::close(fd);
    EXPECT_EQ(sim.terminate(), 0);
}

TEST(SimProcess, EndsWhenItsParentDies) {
    // An intermediate process starts the simulator and dies; the simulator's
    // end shows as the end of its output pipe.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    pid_t middle = ::fork();
    if (middle == 0) {
        if (::fork() == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::execl(kSim.c_str(), kSim.c_str(), "--tcp", "0", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Stay until the simulator has printed its first line.
        char c = 0;
        ::close(out[1]);
        while (::read(out[0], &c, 1) == 1 && c != '\n') {
        }
        ::_exit(0);
    }
    ::close(out[1]);
    const auto end = qel::test::waitForChild(middle, std::chrono::seconds(60));
    ASSERT_TRUE(end.ended) << end.said;
    char buffer[256];
    ssize_t n = 1;
    while (n > 0) {
        pollfd p{out[0], POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 2000), 1) << "the simulator outlived its parent";
        n = ::read(out[0], buffer, sizeof buffer);
    }
    EXPECT_EQ(n, 0);  // end of file: the simulator is gone
    ::close(out[0]);
}

// A test program started in the background by a shell that then ends (as a
// run of the tests is, beside other work): the kernel hangs up on the
// program's process group and lets it go on (SIGHUP, SIGCONT) when any of
// it is stopped at that moment. A simulator the program holds still then,
// as a stalled target, is not in that group: it stays stopped, and stays.
TEST(SimProcess, ASimulatorHeldStillOutlivesTheEndOfTheShellThatStartedItsTestProgram) {
    int toTest[2];
    int toShell[2];
    ASSERT_EQ(::pipe(toTest), 0);
    ASSERT_EQ(::pipe(toShell), 0);
    const pid_t shell = ::fork();
    ASSERT_GE(shell, 0);
    if (shell == 0) {
        ::close(toTest[0]);
        ::close(toShell[1]);
        if (::fork() == 0) {
            // The test program, in a group of its own as a shell's job, and
            // deaf to the hang-up as under nohup; holds the simulator until
            // its pipe closes.
            ::setpgid(0, 0);
            ::signal(SIGHUP, SIG_IGN);
            std::string why;
            auto sim = ::qel::test::SimProcess::start("qelvarsim", {"--tcp", "0"}, why);
            const pid_t pid = sim ? sim->pid() : -1;
            if (::write(toTest[1], &pid, sizeof pid) != sizeof pid) ::_exit(1);
            ::close(toTest[1]);
            char c = 0;
            while (::read(toShell[0], &c, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(toTest[1]);
        // The shell ends when the test says so.
        char c = 0;
        while (::read(toShell[0], &c, 1) > 0) {
            if (c == 'x') ::_exit(0);
        }
        ::_exit(0);
    }
    ::close(toTest[1]);
    ::close(toShell[0]);
    pid_t sim = -1;
    pollfd p{toTest[0], POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 60000), 1) << "the test program never said its simulator";
    ASSERT_EQ(::read(toTest[0], &sim, sizeof sim), static_cast<ssize_t>(sizeof sim));
    ::close(toTest[0]);
    ASSERT_GT(sim, 0) << "the simulator did not start";
    ASSERT_EQ(::kill(sim, SIGSTOP), 0);
    for (int i = 0; i < 5000 && ::qel::test::processState(sim) != 'T'; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(::qel::test::processState(sim), 'T') << "the simulator was never stopped";
    // The shell goes: the hang-up, if any, has been sent by the time it can be reaped.
    ASSERT_EQ(::write(toShell[1], "x", 1), 1);
    const auto shellEnd = qel::test::waitForChild(shell, std::chrono::seconds(60));
    ASSERT_TRUE(shellEnd.ended) << shellEnd.said;
    EXPECT_EQ(::qel::test::processState(sim), 'T') << "the simulator held still was let go (the letter is its state)";
    ::kill(sim, SIGCONT);
    // The program ends with its pipe, and with it the simulator, which
    // follows its parent; both are then another's to reap.
    ::close(toShell[1]);
    for (int i = 0; i < 5000 && ::qel::test::processState(sim) != '?' && ::qel::test::processState(sim) != 'Z'; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const char end = ::qel::test::processState(sim);
    EXPECT_TRUE(end == '?' || end == 'Z') << "the simulator outlived its test program: " << end;
}

TEST(SimProcess, RefusesBadOptions) {
    std::string why;
    auto started = ::qel::test::SimProcess::launch("qelvarsim", {"--tcp", "99999"}, why);
    ASSERT_TRUE(started) << why;
    auto& sim = *started;
    EXPECT_EQ(sim.firstLine(), "");
    EXPECT_EQ(sim.terminate(), 2);
}

}  // namespace
}  // namespace qel::sim::test
