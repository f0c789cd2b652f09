// A receive over a link that reads the target's registers through a device,
// from a target that has nothing to say: qelvarsim, running as a process of
// its own, answers every status read at once, and no byte ever waits. The
// receive lasts its time-out, no less and not much more, and costs this
// process little processor time across it, however fast the device answers.
#include "tests/support/sim_process.h"
#include "transport/transport_error.h"
#include "transport_fixture.h"

#include <sys/resource.h>

#include <chrono>
#include <string>
#include <vector>

namespace qel::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The shortest time-out the links take, each of its seconds this long here.
constexpr int kShortestTimeOutSeconds = 4;
constexpr auto kCostWaitSecond = 100ms;
constexpr auto kShortestTimeOut = kShortestTimeOutSeconds * kCostWaitSecond;
// What a busy machine may add to a wait's end: a last look delayed.
constexpr auto kLastLookLateness = 500ms;

std::chrono::microseconds processProcessorTime() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto of = [](const timeval& t) { return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec); };
    return of(usage.ru_utime) + of(usage.ru_stime);
}

struct RegisterLinkCase {
    const char* name;
    std::vector<std::string> serve;
    int kind;
    int number;
};

const RegisterLinkCase kRegisterLinkCases[] = {
    {"card driver", {"--card", "5:100"}, 5, 0x100},
    {"card port", {"--card-port", "5:100"}, 5, 0x100},
    {"parallel port EPP", {"--lpt-port", "378"}, 6, 0x378},
    {"parallel port ECP", {"--lpt-port", "378"}, 7, 0x378},
    {"parallel port byte", {"--lpt-port", "378"}, 8, 0x378},
    {"parallel port nibble", {"--lpt-port", "378"}, 9, 0x378},
};

class RegisterWaitCost : public TransportTest {
protected:
    void TearDown() override {
        transport::transportLibrary().setSecondLength(1s);
        TransportTest::TearDown();
    }
};

TEST_F(RegisterWaitCost, AReceiveFromASilentTargetLastsItsTimeOutAndLeavesTheProcessorAlone) {
    transport::transportLibrary().setSecondLength(kCostWaitSecond);
    for (const RegisterLinkCase& link : kRegisterLinkCases) {
        SCOPED_TRACE(link.name);
        std::string why;
        auto sim = test::SimProcess::start("qelvarsim", link.serve, why);
        ASSERT_TRUE(sim) << why;
        ASSERT_FALSE(sim->firstLine().empty()) << "the simulator never said that it serves the link";
        ASSERT_EQ(COM_SetTimeOut(kShortestTimeOutSeconds), 1);
        ASSERT_EQ(COM_Open(link.kind, nullptr, link.number), 1) << COM_GetLastError();

        const auto cpuBefore = processProcessorTime();
        const auto start = Clock::now();
        char byte = 0;
        EXPECT_EQ(COM_ReceiveBlock(&byte, 1), 0) << "a byte came from a target that was sent nothing";
        const auto waited = Clock::now() - start;
        const auto cpu = processProcessorTime() - cpuBefore;

        EXPECT_EQ(COM_GetLastError(), transport::error::kCannotReceive);
        EXPECT_GE(waited, kShortestTimeOut) << "the receive gave up before its time-out";
        EXPECT_LT(waited, kShortestTimeOut + kLastLookLateness) << "the receive went on past its time-out";
        EXPECT_LT(cpu, std::chrono::duration_cast<std::chrono::microseconds>(waited) / 10)
            << "the wait kept the processor busy: " << cpu.count() << " us over "
            << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() << " ms";
        EXPECT_EQ(COM_Close(), 1);
    }
}

}  // namespace
}  // namespace qel::testing
