// The turn of one exchange with the monitor ends with the exchange, however
// it ends: a coverage read that gives up on a bad reply, and a caller of the
// exported primitives that sends in one call and never takes the reply, leave
// the target free for the next command, which is begun by an event and gets
// its own reply. While a caller that sent is still under way, whether an
// event delivered it or none did, a handler a pump runs below it is refused
// rather than take that caller's reply.
#include "core/api/in3.h"
#include "core/target/monitor/coverage_codec.h"
#include "core/target/monitor/monitor_command_codes.h"
#include "monitor_fixture.h"
#include "platform/window/target_turn.h"
#include "tests/core/target/fake_pump.h"
#include "tests/support/counting_monitor_link.h"

#include <functional>
#include <optional>

namespace qel::core::monitor::test {
namespace {

using ExchangeTurn = MonitorTest;

constexpr std::uint32_t kRefused = 16213;

std::string coverageReply(const std::string& coded) {
    const std::string travelled = escaped(coded);
    return "(0" + travelled + checksumDigits(travelled, 4) + ")";
}

// A later command: the coverage count, whose reply carries a number.
std::optional<std::int32_t> countCommand() {
    std::int32_t count = -1;
    if (in3_CVA(0, 0xFF, &count) != '0') return std::nullopt;
    return count;
}

struct BadRead {
    const char* name;
    std::string reply;
    bool raw;
};

TEST_F(ExchangeTurn, ACoverageReadThatGivesUpOnABadReplyLeavesTheTargetFree) {
    const BadRead cases[] = {
        // 16 bytes asked for; a run of 200 overruns them.
        {"a run past the destination", coverageReply(std::string("\xFF\xFF\xC8", 3)), false},
        {"a run of zero", coverageReply(std::string("\x07\x07\x00\x00", 4)), false},
        // The peer stops sending in the middle of the data.
        {"a reply cut short", "(0\x01\x02\x03", false},
        {"a raw read past its capacity", coverageReply(std::string("\x00\x00\x40\x00\x00\x00", 6)), true},
    };
    for (const BadRead& bad : cases) {
        SCOPED_TRACE(bad.name);
        qel::test::FakePump pump;
        bool heldAfterRead = true;
        std::optional<std::int32_t> count;
        std::uint32_t refusal = 0;
        // Begun by an event, as the run poll or a click begins its work.
        pump.post([&] {
            link.reply(bad.reply);
            std::vector<std::uint8_t> out(16);
            if (bad.raw) EXPECT_EQ(in3_CVDO_raw(0, 512, out.data(), 2), -1);
            else EXPECT_EQ(in3_CVDO(0, 128, out.data()), '{');
            heldAfterRead = win::targetTurnHeld();
            // The same event goes on and pumps (a box it shows): the command
            // of a handler delivered there is not refused for a reply the
            // read left owed.
            pump.post([&] {
                link.reply("(000123)");
                count = countCommand();
                refusal = error();
            });
            pump.pumpPending();
        });
        pump.pumpPending();
        EXPECT_FALSE(heldAfterRead);
        EXPECT_EQ(count, 0x123);
        EXPECT_NE(refusal, kRefused);
        EXPECT_EQ(link.sent.back(), "(B00000000000FF)");
        errorState().clear();
    }
}

// A coverage read whose first reply the monitor refuses sends the command
// again; a STOP given during the first attempt belongs to the whole read
// and goes after it, never between the two attempts.
TEST_F(ExchangeTurn, AStopGivenDuringACoverageReadsFirstAttemptGoesAfterItsSecond) {
    std::vector<std::uint8_t> memory(16, 0xFF);
    memory[5] = 0x12;
    const auto coded = encodeCoverage(memory);
    const std::string reply = coverageReply(std::string(coded.begin(), coded.end()) + std::string(3, '\0'));
    for (const bool raw : {false, true}) {
        SCOPED_TRACE(raw ? "the raw read" : "the decoded read");
        link.sent.clear();
        monitor().context.state[MonitorState::TargetRunning] = 1;
        link.reply("!");
        link.reply(reply);
        link.reply("(000F0000)");
        qel::test::CountingMonitorLink pumping(link, true);
        monitor().context.protocol.setLink(&pumping);
        std::optional<win::StopOutcome> outcome;
        // The person's Stop, delivered while the first attempt waits for its reply.
        qel::test::OnceHandlerPump pump([&] { outcome = win::requestStop(); });
        win::setMessagePump(&pump);
        std::vector<std::uint8_t> out(16);
        const std::int32_t result = raw ? in3_CVDO_raw(0x8000, 128, out.data(), 16) : in3_CVDO(0x8000, 128, out.data());
        win::setMessagePump(nullptr);
        monitor().context.protocol.setLink(&link);

        EXPECT_EQ(outcome, win::StopOutcome::Bound);
        EXPECT_EQ(result, raw ? static_cast<std::int32_t>(coded.size() + 3) : '0') << error();
        if (!raw) EXPECT_EQ(out, memory);
        ASSERT_GE(link.sent.size(), 4u) << link.allSent();
        EXPECT_EQ(link.sent[0], "(B200800000080)");
        EXPECT_EQ(link.sent[1], "!");
        EXPECT_EQ(link.sent[2], "(B200800000080)") << link.allSent();
        EXPECT_EQ(link.sent[3].substr(0, 3), "(35") << link.allSent();
        errorState().clear();
    }
}

TEST_F(ExchangeTurn, ASendLeftWithoutItsReceiveEndsItsTurnAndItsReplyIsNotTheNextOnes) {
    qel::test::FakePump pump;
    // A macro program sends a command and ends before it takes the reply.
    pump.post([&] {
        link.reply("(0)");
        in3_send_command(code::kGo);
        in3_send_hex(0x1000, 6);
        EXPECT_EQ(in3_send_action(), 1);
    });
    pump.pumpPending();
    EXPECT_FALSE(win::targetTurnHeld());

    // Later a box pumps, and a handler its pump delivers reads: it runs, and
    // gets the reply to its own command.
    std::optional<std::int32_t> count;
    pump.post([&] {
        pump.post([&] {
            link.reply("(000456)");
            count = countCommand();
        });
        pump.pumpPending();
    });
    pump.pumpPending();
    EXPECT_EQ(count, 0x456);
    ASSERT_EQ(link.sent.size(), 2u);
    EXPECT_EQ(link.sent[1], "(B00000000000FF)");
    EXPECT_FALSE(win::targetTurnHeld());
}

// Where the caller of the primitives runs: in a handler the loop delivered
// (a key press, a client's call), or in code no event delivered (a line of
// the terminal session, the desktop's start-up and shut-down), which owns
// what it leaves owed as a handler does, whatever entry point ran it.
struct Caller {
    const char* name;
    bool inADelivery;
};

class OwedReply : public MonitorTest, public ::testing::WithParamInterface<Caller> {
protected:
    void runAsCaller(qel::test::FakePump& pump, const std::function<void()>& caller) {
        if (!GetParam().inADelivery) {
            ASSERT_EQ(win::deliveryDepth(), 0);
            caller();
            return;
        }
        pump.post(caller);
        pump.pumpPending();
    }
};

TEST_P(OwedReply, AHandlerBelowACallerThatStillOwesAReplyIsRefusedAndTheCallerGetsItsReply) {
    qel::test::FakePump pump;
    std::optional<std::int32_t> handlersCount;
    std::uint32_t handlersError = 0;
    bool heldWhileOwed = true;
    bool handlerRan = false;
    char state = 0;
    std::uint32_t data = 0;
    runAsCaller(pump, [&] {
        link.reply("(0ABCD)");
        in3_send_command(code::kResetVector);
        in3_send_action();
        // The program's stop poll between its two calls lets a handler in.
        pump.post([&] {
            handlerRan = true;
            heldWhileOwed = win::targetTurnHeld();
            handlersCount = countCommand();
            handlersError = error();
        });
        pump.pumpPending();
        state = in3_receive_state();
        data = in3_receive_hex(4);
    });
    ASSERT_TRUE(handlerRan);
    EXPECT_FALSE(heldWhileOwed) << "no turn outlives the call that sent";
    EXPECT_EQ(handlersCount, std::nullopt);
    EXPECT_EQ(handlersError, kRefused);
    EXPECT_EQ(state, '0');
    EXPECT_EQ(data, 0xABCDu);
    EXPECT_EQ(link.sent.size(), 1u) << "the refused handler sent " << link.allSent();
}

TEST_P(OwedReply, AStopGivenWhileAReplyIsOwedIsSentOnceTheReplyIsRead) {
    // The target runs: a STOP is sent to it.
    monitor().context.state[MonitorState::TargetRunning] = 1;
    qel::test::FakePump pump;
    std::optional<win::StopOutcome> outcome;
    std::size_t sentBeforeReceive = 0;
    char state = 0;
    std::uint32_t data = 0;
    runAsCaller(pump, [&] {
        link.reply("(0ABCD)");
        in3_send_command(code::kResetVector);
        in3_send_action();
        // The person's Stop, delivered by the program's stop poll.
        pump.post([&] { outcome = win::requestStop(); });
        pump.pumpPending();
        sentBeforeReceive = link.sent.size();
        state = in3_receive_state();
        data = in3_receive_hex(4);
    });
    EXPECT_EQ(outcome, win::StopOutcome::Sent);
    EXPECT_EQ(sentBeforeReceive, 1u) << "the stop went out while the reply was owed: " << link.allSent();
    EXPECT_EQ(state, '0');
    EXPECT_EQ(data, 0xABCDu) << "the stop took the program's reply";
    ASSERT_GE(link.sent.size(), 2u);
    EXPECT_EQ(link.sent[1].substr(0, 3), "(35");
}

// Once the code outside every delivery runs the program's loop, what it
// left owed is given up: a handler that loop delivers reads its own reply.
TEST_F(ExchangeTurn, WhatCodeNoEventDeliveredLeftOwedIsGivenUpOnceItRunsTheProgramsLoop) {
    qel::test::FakePump pump;
    link.reply("(0)");
    in3_send_command(code::kGo);
    in3_send_hex(0x1000, 6);
    ASSERT_EQ(in3_send_action(), 1);
    std::optional<std::int32_t> count;
    {
        const win::ProgramEventLoop loop;
        pump.post([&] {
            link.reply("(000456)");
            count = countCommand();
        });
        pump.pumpPending();
    }
    EXPECT_EQ(count, 0x456);
    ASSERT_EQ(link.sent.size(), 2u);
    EXPECT_EQ(link.sent[1], "(B00000000000FF)");
}

INSTANTIATE_TEST_SUITE_P(Callers, OwedReply,
                         ::testing::Values(Caller{"InAHandler", true}, Caller{"OutsideEveryDelivery", false}),
                         [](const ::testing::TestParamInfo<Caller>& info) { return info.param.name; });

}  // namespace
}  // namespace qel::core::monitor::test
