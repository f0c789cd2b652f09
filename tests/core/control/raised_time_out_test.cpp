// A command the monitor may take long over, and a download, raise the
// link's time-out and set it back after. With a `TIMEOUT` below the smallest the link takes,
// setting it back would change nothing: a call into a silent target after
// the command still waits the link's own time-out, never the raised one.
// Over qelvarsim's pseudo-terminal, the seconds shortened: the waits are
// counted on the link's clock, in its seconds.
#include "core/api/in1.h"
#include "core/api/in2.h"
#include "core/api/in3.h"
#include "core/api/load.h"
#include "core/target/control/target_control.h"
#include "core/target/error_state.h"
#include "core/target/monitor/monitor.h"
#include "tests/support/counting_monitor_link.h"
#include "tests/support/slowed_process.h"
#include "tests/support/target_fixture.h"
#include "transport/transport_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace qel::test {
namespace {
namespace raised_time_out {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kSecond = 50ms;
constexpr std::int32_t kUserTimeOut = 2;
constexpr std::int32_t kSmallest = transport::TransportLibrary::kMinimumTimeOutSeconds;

struct SlowCommand {
    const char* name;
    std::function<bool()> run;
};

const SlowCommand kSlowCommands[] = {
    {"the emulation-memory setting",
     [] {
         std::uint32_t words[7] = {};
         return in2_get_emem_data(words) == 1;
     }},
    {"the self-check",
     [] {
         std::int32_t result = 0;
         return in3_SELF(&result) == '0';
     }},
    {"a download",
     [] {
         const std::uint32_t at = 0x100000;
         const auto image = std::filesystem::temp_directory_path() / ("qelvar-raised-" + std::to_string(getpid()));
         std::ofstream(image, std::ios::binary) << std::string(4096, 'D');
         const int loaded = LOAD_File(image.c_str(), "", 8, 9, -1, &at, 0, "", "");
         std::filesystem::remove(image);
         return loaded == 1;
     }},
};

class RaisedTimeOut : public TargetTest {
protected:
    void SetUp() override {
        TargetTest::SetUp();
        transport::transportLibrary().setSecondLength(kSecond);
    }
    void TearDown() override {
        IN1_Dis_Connect();
        LOAD_Inval();
        auto& link = core::control::targetControl().link();
        if (link.isOpen()) link.close();
        transport::transportLibrary().setSecondLength(1s);
        TargetTest::TearDown();
    }
};

TEST_P(RaisedTimeOut, ACallIntoASilentTargetAfterASlowCommandWaitsTheLinksOwnTimeOut) {
    ASSERT_EQ(LOAD_Init(), 1) << core::errorState().error();
    connectPty(kUserTimeOut, "TIMEOUT=" + std::to_string(kUserTimeOut) + "\nTimeOutOnDownload=120\n");
    if (HasFatalFailure()) return;
    for (const SlowCommand& command : kSlowCommands) {
        SCOPED_TRACE(command.name);
        ASSERT_TRUE(command.run()) << core::errorState().error();
        CountingInFront inFront(core::monitor::monitor().context.protocol, false);
        const CountingMonitorLink& counting = inFront.link();
        const auto start = Clock::now();
        {
            // Released at the latest once the longest raised time-out would have passed.
            StallAtMost stall(sim_->pid(), 130 * kSecond);
            std::vector<std::uint8_t> bytes(16);
            EXPECT_NE(IN1_Get_MemNC(0x300000, 16, bytes.data()), 1) << "a read of the stopped target succeeded";
        }
        Clock::duration longest{};
        for (const auto& s : counting.silences)
            if (s.end >= start) longest = std::max(longest, s.waited);
        const double seconds = std::chrono::duration<double>(longest) / kSecond;
        // The link's smallest time-out and what a busy machine adds to it;
        // far from the raised one.
        EXPECT_GE(seconds, kUserTimeOut) << "the read gave up before its time-out";
        EXPECT_LT(seconds, 5 * kSmallest) << "the read into the silent target waited " << seconds
                                          << " of the link's seconds, where " << kUserTimeOut
                                          << " were set and the link takes " << kSmallest << " at the least";
        // The link is right again once the target goes on.
        int tries = 1;
        std::vector<std::uint8_t> bytes(16);
        while (IN1_Get_MemNC(0x300000, 16, bytes.data()) != 1 && tries < 3) ++tries;
        EXPECT_LT(tries, 3) << "no read was right after the target went on: " << core::errorState().error();
    }
}

INSTANTIATE_TEST_SUITE_P(Pty, RaisedTimeOut, ::testing::Values(Link::Tcp), linkName);

}  // namespace raised_time_out
}  // namespace
}  // namespace qel::test
