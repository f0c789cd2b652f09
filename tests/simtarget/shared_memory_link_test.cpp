// The simulator link as the debugger's transport speaks it, against the real
// program started through one of the simulator-name links.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/ipc/ipc_name.h"
#include "tcp_client.h"
#include "tests/support/sim_process.h"
#include "transport/sim/sim_transport.h"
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

}  // namespace
}  // namespace qel::sim::test
