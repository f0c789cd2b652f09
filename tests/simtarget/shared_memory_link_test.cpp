// The simulator link as the debugger's transport speaks it, against the real
// program started through one of the simulator-name links.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/ipc/ipc_name.h"
#include "tcp_client.h"
#include "tests/support/sim_process.h"
#include "transport/sim/mailbox.h"
#include "transport/sim/sim_transport.h"
#include "transport/sim_mailbox_layout.h"
#include "transport/sim/simulator_launcher.h"
#include "transport/transport_error.h"

namespace qel::sim::test {
namespace {

class SimSharedMemoryLink : public testing::Test {
protected:
    SimSharedMemoryLink() {
        // Objects of our own, whatever else runs on this machine.
        const std::string scope = "simtarget" + std::to_string(::getpid());
        ::setenv(ipc::kScopeVariable, scope.c_str(), 1);
    }
    ~SimSharedMemoryLink() override { ::unsetenv(ipc::kScopeVariable); }

    // A link that never starts a simulator of its own.
    static transport::SimTransport client() { return transport::SimTransport(transport::SimulatorLauncher({})); }

    static bool send(transport::SimTransport& link, const std::string& request) {
        return link.Send(request.data(), static_cast<int>(request.size())) == 1;
    }

    static std::string receive(transport::SimTransport& link, std::size_t count) {
        std::string got;
        char buffer[2048];
        while (got.size() < count) {
            const int asked = static_cast<int>(std::min(sizeof buffer, count - got.size()));
            link.Receive(buffer, asked);
            if (link.lastReceiveSize() <= 0) break;
            got.append(buffer, static_cast<std::size_t>(link.lastReceiveSize()));
        }
        return got;
    }
};

TEST_F(SimSharedMemoryLink, ServesClientsOneAfterAnotherAndLargeReplies) {
    std::string why;
    auto started = ::qel::test::SimProcess::start("SIMG", {}, why);
    ASSERT_TRUE(started) << why;
    auto& sim = *started;
    ASSERT_EQ(sim.firstLine(), "serving SIMG");

    auto first = client();
    first.SetTimeOut(2);
    ASSERT_EQ(first.Open(3, "simg", 0), 1);
    ASSERT_TRUE(send(first, "(00)"));
    EXPECT_EQ(receive(first, 39).substr(0, 2), "(0");
    // A fill, then a dump larger than a mailbox holds.
    ASSERT_TRUE(send(first, "(42" "010000" "8000" "0" "0041)"));
    EXPECT_EQ(receive(first, 3), "(0)");
    ASSERT_TRUE(send(first, "(41" "010000" "0" "8000)"));
    const std::string dump = receive(first, 2 + 0x8000 + 3);
    ASSERT_EQ(dump.size(), 2u + 0x8000 + 3);
    EXPECT_EQ(dump.substr(0, 4), "(0AA");
    EXPECT_EQ(dump.substr(dump.size() - 3), "00)");  // 0x8000 times 41h sums to 0x208000
    EXPECT_EQ(first.Close(), 1);

    // The board outlives its client.
    auto second = client();
    second.SetTimeOut(2);
    ASSERT_EQ(second.Open(3, "SIMG", 0), 1);
    ASSERT_TRUE(send(second, "(41" "010000" "0" "0001)"));
    EXPECT_EQ(receive(second, 6), "(0ABF)");
    EXPECT_EQ(second.Close(), 1);

    EXPECT_EQ(sim.terminate(), 0);
}

TEST_F(SimSharedMemoryLink, ServesOneClientAtATimeAndForgetsAClientThatDied) {
    std::string why;
    auto started = ::qel::test::SimProcess::start("SIMF", {}, why);
    ASSERT_TRUE(started) << why;
    ASSERT_EQ(started->firstLine(), "serving SIMF");

    auto first = client();
    first.SetTimeOut(2);
    ASSERT_EQ(first.Open(3, "SIMF", 0), 1);
    auto second = client();
    second.SetTimeOut(2);
    EXPECT_EQ(second.Open(3, "SIMF", 0), 0);
    EXPECT_EQ(second.lastError(), transport::error::kTargetInUse);
    // One byte of untouched memory: the binary reply carries it raw.
    const std::string zeroByte("(0\0" "00)", 6);
    // The refused client took nothing from the first one's conversation.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(send(first, "(41" "010000" "0" "0001)"));
        ASSERT_EQ(receive(first, 6), zeroByte) << i;
    }
    EXPECT_EQ(first.Close(), 1);

    // A client that dies while attached: the next one still gets in.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto doomed = client();
        doomed.SetTimeOut(2);
        const bool ok = doomed.Open(3, "SIMF", 0) == 1 && send(doomed, "(00)") &&
                        receive(doomed, 39).substr(0, 2) == "(0";
        const char mark = ok ? '!' : '?';
        if (::write(ready[1], &mark, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char mark = 0;
    EXPECT_EQ(::read(ready[0], &mark, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(mark, '!');
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    auto next = client();
    next.SetTimeOut(2);
    ASSERT_EQ(next.Open(3, "SIMF", 0), 1) << next.lastError();
    ASSERT_TRUE(send(next, "(41" "010000" "0" "0001)"));
    EXPECT_EQ(receive(next, 6), zeroByte);
    EXPECT_EQ(next.Close(), 1);
    EXPECT_EQ(started->terminate(), 0);
}

// The state letters of a process's threads, as /proc shows them ("R"
// running or ready to, "S" asleep, "T" stopped); empty once it is gone.
std::string threadStates(pid_t pid) {
    std::string states;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream file(task.path() / "stat");
        std::string line;
        if (std::getline(file, line) && line.rfind(") ") != std::string::npos)
            states += line[line.rfind(") ") + 2];
    }
    return states;
}

// Waits at most `limit` for `sign`: whether it came.
template <class Sign>
bool waitFor(Sign sign, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!sign()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The simulator waits for the lock of its mailbox to us, which the client
// holds, and is stopped for longer than a dead client's lock is kept; as it
// resumes, the client still holds the lock, alive: the simulator leaves the
// mailbox alone until it has itself seen the lock held that long, and only
// then takes it, as from a client that died holding it, and the reply comes
// whole.
TEST_F(SimSharedMemoryLink, AStoppedSimulatorDoesNotTakeTheLockAClientHoldsAsItResumes) {
    using namespace std::chrono_literals;
    std::string why;
    auto started = ::qel::test::SimProcess::start("SIME", {}, why);
    ASSERT_TRUE(started) << why;
    ASSERT_EQ(started->firstLine(), "serving SIME");
    const pid_t pid = started->pid();

    auto link = client();
    link.SetTimeOut(4);
    ASSERT_EQ(link.Open(3, "SIME", 0), 1) << link.lastError();
    auto toClient = transport::Mailbox::open(simlink::findSimulator("SIME")->serverToClient);
    ASSERT_TRUE(toClient);
    ASSERT_TRUE(toClient->tryLock());
    ASSERT_TRUE(send(link, "(00)"));
    // The sign that it waits for the lock: a thread of it keeps running (an
    // idle simulator sleeps on its events), look after look.
    int looks = 0;
    const auto spinning = [&] {
        looks = threadStates(pid).find('R') != std::string::npos ? looks + 1 : 0;
        return looks >= 3;
    };
    ASSERT_TRUE(waitFor(spinning, 10s)) << "the simulator never waited for the lock";
    ASSERT_EQ(toClient->length(), 0u) << "the simulator wrote while the client held the lock";

    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    const auto stopped = [&] {
        const std::string states = threadStates(pid);
        return !states.empty() && states.find_first_not_of('T') == std::string::npos;
    };
    ASSERT_TRUE(waitFor(stopped, 10s))
        << "the simulator never stopped";
    // Stopped past the time after which a lock seen held is a dead client's.
    std::this_thread::sleep_for(1500ms);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    ASSERT_TRUE(waitFor([&] { return threadStates(pid).find('T') == std::string::npos; }, 10s))
        << "the simulator never resumed";
    const auto resumed = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - resumed < 300ms) {
        ASSERT_EQ(toClient->length(), 0u) << "the resumed simulator wrote while the client held the lock";
        std::this_thread::sleep_for(1ms);
    }
    // The client now holds the lock for good, as if it had died: the
    // simulator takes it once it has seen it held long enough.
    EXPECT_TRUE(waitFor([&] { return toClient->length() != 0; }, 10s)) << "the simulator never took the lock";
    const std::string reply = receive(link, 39);
    EXPECT_EQ(reply.size(), 39u) << link.lastError();
    EXPECT_EQ(reply.substr(0, 2), "(0");
    ASSERT_TRUE(send(link, "(41" "010000" "0" "0001)"));
    EXPECT_EQ(receive(link, 6), std::string("(0\0" "00)", 6)) << "the link fell out of step";
    EXPECT_EQ(link.Close(), 1);
    EXPECT_EQ(started->terminate(), 0);
}

}  // namespace
}  // namespace qel::sim::test
