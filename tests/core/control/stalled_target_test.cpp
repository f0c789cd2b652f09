// A target that stalls past the link's time-out and then goes on, over every
// link the simulator serves: the reads made while it is stalled fail with
// the link's time-out error, and once it answers again each read returns
// its own region's bytes, never the late reply of the read before, also
// when the target goes on while the next read already waits for it.
#include "core/api/in1.h"
#include "core/api/in3.h"
#include "core/target/control/target_control.h"
#include "core/target/error_state.h"
#include "core/target/monitor/monitor.h"
#include "platform/window/message_pump.h"
#include "tests/support/counting_monitor_link.h"
#include "tests/support/slowed_process.h"
#include "tests/support/target_fixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace qel::test {
namespace {

constexpr std::int32_t kTimeOutSeconds = 4;
constexpr std::uint32_t kRegionSize = 4096;

struct Region {
    std::uint32_t address;
    std::uint8_t fill;
};
// Read in this order, round and round.
constexpr Region kRegions[] = {{0x300000, 0xA1}, {0x310000, 0xB2}, {0x320000, 0xC3}, {0x330000, 0xD4}};
constexpr std::size_t kRegionCount = std::size(kRegions);

enum class Resumed { WhileTheNextReadWaits, BeforeTheNextRead };

struct Stall {
    const char* name;
    int readsWhileStalled;
    Resumed resumed;
};

const Stall kStalls[] = {
    {"one read times out; the target goes on while the next read waits", 1, Resumed::WhileTheNextReadWaits},
    {"two reads time out; the target goes on before the next read", 2, Resumed::BeforeTheNextRead},
};

// The largest count of one read or write.
constexpr std::uint32_t kLarge = 65535;

// kLarge bytes that differ from their neighbours, so a shifted block shows.
std::vector<std::uint8_t> largePattern(std::uint32_t step, std::uint32_t start) {
    std::vector<std::uint8_t> pattern(kLarge);
    for (std::uint32_t i = 0; i < kLarge; ++i) pattern[i] = static_cast<std::uint8_t>(i * step + start);
    return pattern;
}

class StalledTarget : public TargetTest {
protected:
    void fillRegions() {
        for (const Region& r : kRegions) {
            const std::vector<std::uint8_t> bytes(kRegionSize, r.fill);
            ASSERT_EQ(IN1_Put_Mem(r.address, kRegionSize, bytes.data()), 1) << core::errorState().error();
        }
    }

    // Each stall of the table in turn on the connected link, whose time-out
    // fails a read with one of `timeOutErrors`.
    void stallAndResume(const std::vector<std::uint32_t>& timeOutErrors, bool largeRead = true) {
        ASSERT_TRUE(core::control::targetControl().link().setTimeOut(kTimeOutSeconds));
        fillRegions();
        if (HasFatalFailure()) return;
        const pid_t pid = sim_->pid();
        std::size_t next = 0;
        for (const Stall& stall : kStalls) {
            SCOPED_TRACE(stall.name);
            HeldProcess held(pid);
            SlowedProcess::waitUntilHeld(pid);
            ASSERT_EQ(processState(pid), 'T') << "the simulator was never stopped (the letter is its state)";
            for (int i = 0; i < stall.readsWhileStalled; ++i) {
                const Region& r = kRegions[next++ % kRegionCount];
                std::vector<std::uint8_t> bytes(kRegionSize, 0);
                core::errorState().clear();
                EXPECT_EQ(IN1_Get_MemNC(r.address, kRegionSize, bytes.data()), 0)
                    << "a stalled target answered the read of " << std::hex << r.address;
                EXPECT_THAT(core::errorState().error(), ::testing::AnyOfArray(timeOutErrors));
            }
            // Goes on as soon as the next read waits for it: whatever is
            // still owed arrives while that read is under way.
            OnceHandlerPump resume([&] { held.release(); });
            if (stall.resumed == Resumed::BeforeTheNextRead) held.release();
            else win::setMessagePump(&resume);
            for (std::size_t i = 0; i < kRegionCount + 1; ++i) {
                const Region& r = kRegions[next++ % kRegionCount];
                std::vector<std::uint8_t> bytes(kRegionSize, 0);
                const int answered = IN1_Get_MemNC(r.address, kRegionSize, bytes.data());
                win::setMessagePump(nullptr);
                EXPECT_EQ(answered, 1) << "reading " << std::hex << r.address << ": " << std::dec
                                       << core::errorState().error() << " " << core::errorState().text(1);
                EXPECT_EQ(bytes, std::vector<std::uint8_t>(kRegionSize, r.fill))
                    << "the read of " << std::hex << r.address << " returned other bytes";
            }
            if (stall.resumed == Resumed::WhileTheNextReadWaits)
                EXPECT_TRUE(resume.ran()) << "the read after the time-out never waited for the target";
            std::uint32_t pc = 0;
            EXPECT_EQ(IN1_Get_PC(&pc), 1) << core::errorState().error();
        }
        if (largeRead) largeReadStalls();
    }

    // Lets the held target go on; the next read gives its region's bytes
    // after at most `silences` waits that ended in silence, as `counting`
    // in front of the link counts them: a busy machine lengthens a wait,
    // never adds one. The clock bounds only what is not silence.
    void readsAtOnceAfterGoingOn(std::optional<HeldProcess>& held, const CountingMonitorLink& counting,
                                 const Region& r, const char* what, int silences = 0) {
        const auto resumed = std::chrono::steady_clock::now();
        held.reset();
        std::vector<std::uint8_t> bytes(kRegionSize, 0);
        EXPECT_EQ(IN1_Get_MemNC(r.address, kRegionSize, bytes.data()), 1) << core::errorState().error();
        const auto took = std::chrono::steady_clock::now() - resumed;
        const int waited = counting.silencesSince(resumed);
        std::printf("%s; the next read answered %lld ms after the target went on, %d silent\n", what,
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()),
                    waited);
        EXPECT_LE(waited, silences) << "the next read waited out a time-out";
        EXPECT_LT(took - counting.waitedInSilencesSince(resumed), std::chrono::seconds(4 * kTimeOutSeconds))
            << "the next read never ended";
        EXPECT_EQ(bytes, std::vector<std::uint8_t>(kRegionSize, r.fill)) << "the next read returned other bytes";
    }

    // A read of the largest count, the target stopped as soon as the read
    // waits for it: once the target goes on, the next reads give their own
    // bytes at once, the rest of the stalled reply passed over.
    void largeReadStalls() {
        SCOPED_TRACE("a large read stalled");
        constexpr std::uint32_t kAddress = 0x340000;
        const std::vector<std::uint8_t> pattern = largePattern(7, 3);
        ASSERT_EQ(IN1_Put_Mem(kAddress, kLarge, pattern.data()), 1) << core::errorState().error();
        // Stopped at the third receive: part-way through the long reply.
        std::optional<HeldProcess> held;
        int receives = 0;
        OnceHandlerPump stop([&] { held.emplace(sim_->pid()); }, [&] { return ++receives == 3; });
        CountingInFront stopping(core::monitor::monitor().context.protocol, true);
        win::setMessagePump(&stop);
        std::vector<std::uint8_t> large(kLarge, 0);
        const int first = IN1_Get_MemNC(kAddress, kLarge, large.data());
        // A target that had sent all before it stopped answered in full.
        if (first == 1) EXPECT_EQ(large, pattern) << "the large read returned other bytes";
        readsAtOnceAfterGoingOn(held, stopping.link(), kRegions[1],
                                first == 1 ? "large read answered before the stop" : "large read stalled");
        std::fill(large.begin(), large.end(), 0);
        EXPECT_EQ(IN1_Get_MemNC(kAddress, kLarge, large.data()), 1) << core::errorState().error();
        EXPECT_EQ(large, pattern) << "the large read again returned other bytes";
    }

    // A write of the largest count, the target stopped part-way through
    // sending it: once the target goes on, the next read gives its own
    // bytes, and the write made again lands whole.
    void largeWriteStalls() {
        SCOPED_TRACE("a large write stalled");
        constexpr std::uint32_t kAddress = 0x350000;
        const std::vector<std::uint8_t> pattern = largePattern(5, 1);
        std::optional<HeldProcess> held;
        int pumps = 0;
        OnceHandlerPump stop([&] { held.emplace(sim_->pid()); }, [&] { return ++pumps == 20; });
        CountingInFront counting(core::monitor::monitor().context.protocol, false);
        win::setMessagePump(&stop);
        const int first = IN1_Put_Mem(kAddress, kLarge, pattern.data());
        win::setMessagePump(nullptr);
        EXPECT_TRUE(stop.ran()) << "the write never waited for the target";
        // A frame cut off part-way is counted as owed a reply the target
        // never gives: that may cost the next read one time-out, once.
        readsAtOnceAfterGoingOn(held, counting.link(), kRegions[2],
                                first == 1 ? "large write answered before the stop" : "large write stalled", 1);
        ASSERT_EQ(IN1_Put_Mem(kAddress, kLarge, pattern.data()), 1) << core::errorState().error();
        std::vector<std::uint8_t> large(kLarge, 0);
        EXPECT_EQ(IN1_Get_MemNC(kAddress, kLarge, large.data()), 1) << core::errorState().error();
        EXPECT_EQ(large, pattern) << "the written bytes did not land";
    }
};

TEST_P(StalledTarget, EachReadTakesItsOwnReplyAfterTheTargetGoesOn) {
    ASSERT_TRUE(connect({}));
    // The simulator's mailbox refuses a block it has not taken; TCP's
    // receive fails; the reply's own deadline may pass first.
    stallAndResume({16007, 16014});
}

INSTANTIATE_TEST_SUITE_P(Links, StalledTarget, ::testing::Values(Link::Tcp, Link::SharedMemory), linkName);

class StalledSerialTarget : public StalledTarget {
protected:
    void connectPty() {
        TargetTest::connectPty(kTimeOutSeconds);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(core::control::targetControl().link().setTimeOut(kTimeOutSeconds));
    }
};

// The reads of the stalls' table and the large read are cases of their own:
// each waits out the real time-out several times over.
TEST_P(StalledSerialTarget, EachReadTakesItsOwnReplyAfterTheTargetGoesOn) {
    connectPty();
    if (HasFatalFailure()) return;
    stallAndResume({16007, 16014}, false);
}

TEST_P(StalledSerialTarget, ALargeReadStalledPartWayLeavesTheNextReadsTheirOwnBytes) {
    connectPty();
    if (HasFatalFailure()) return;
    fillRegions();
    if (HasFatalFailure()) return;
    largeReadStalls();
}

INSTANTIATE_TEST_SUITE_P(Pty, StalledSerialTarget, ::testing::Values(Link::Tcp), linkName);

class StalledLanTarget : public StalledTarget {
protected:
    void TearDown() override {
        auto& link = core::control::targetControl().link();
        if (link.isOpen()) link.close();
        StalledTarget::TearDown();
    }
};

TEST_P(StalledLanTarget, EachReadTakesItsOwnReplyAfterTheTargetGoesOn) {
    std::string why;
    sim_ = SimProcess::start("qelvarsim", {"--udp", "0"}, why);
    ASSERT_TRUE(sim_ && sim_->tcpPort()) << why;
    auto& target = core::control::targetControl();
    target.attachLink();
    std::string host = "127.0.0.1";
    ASSERT_TRUE(target.link().open(2, host.data(), *sim_->tcpPort()));
    ASSERT_EQ(in3_CONF(), '0') << core::errorState().error();
    // An unacknowledged datagram fails the send; a request for data that
    // nothing answers fails the receive. The emulator answers the requests
    // given up during the stall once it goes on: their data are the rest of
    // the stalled reply.
    stallAndResume({16007, 16013, 16014});
    largeWriteStalls();
}

INSTANTIATE_TEST_SUITE_P(Udp, StalledLanTarget, ::testing::Values(Link::Tcp), linkName);

}  // namespace
}  // namespace qel::test
