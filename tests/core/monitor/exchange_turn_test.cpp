// The turn of one exchange with the monitor ends with the exchange, however
// it ends: a coverage read that gives up on a bad reply, and a caller of the
// exported primitives that begins or sends a command and never takes the
// reply, leave the target free for the next command, which is begun by an
// event and gets its own reply. From the first part of a command built
// through the primitives until its reply, whether an event delivered its
// caller or none did, a handler a pump runs below that caller is refused
// rather than replace that command or take its reply.
#include "core/api/in3.h"
#include "core/target/monitor/commands/coverage_codec.h"
#include "core/target/monitor/commands/monitor_command_codes.h"
#include "core/target/monitor/exports/export_support.h"
#include "monitor_fixture.h"
#include "reply_bytes.h"
#include "platform/window/target_turn.h"
#include "tests/core/target/fake_pump.h"
#include "tests/support/counting_monitor_link.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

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
            link.send(bad.reply);
            std::vector<std::uint8_t> out(16);
            if (bad.raw) EXPECT_EQ(in3_CVDO_raw(0, 512, out.data(), 2), -1);
            else EXPECT_EQ(in3_CVDO(0, 128, out.data()), '{');
            heldAfterRead = win::targetTurnHeld();
            // The same event goes on and pumps (a box it shows): the command
            // of a handler delivered there is not refused for a reply the
            // read left owed.
            pump.post([&] {
                // The link is brought in step before the command goes: the
                // rest of the broken reply is dropped up to the probe's
                // answer; the monitor answers the command once it has gone.
                link.play(bad.raw ? std::vector{ScriptedMonitor::reply("(000123)")}
                                  : std::vector{ScriptedMonitor::reply(probeAnswer()), ScriptedMonitor::reply(probeAnswer(2)),
                                                ScriptedMonitor::reply("(000123)")});
                count = countCommand();
                refusal = error();
            });
            pump.pumpPending();
        });
        pump.pumpPending();
        EXPECT_FALSE(heldAfterRead);
        EXPECT_EQ(count, 0x123);
        EXPECT_NE(refusal, kRefused);
        ASSERT_GE(link.sent.size(), 2u);
        // Where the bad reply was not read to its end, the mark went first.
        const std::size_t mark = bad.raw ? 0 : 1;
        ASSERT_GE(link.sent.size(), 2u + mark);
        EXPECT_EQ(link.sent[link.sent.size() - 2 - mark].substr(0, 3), "(B2");
        // The coverage reply may be of any length: the probe's two dumps
        // answered back to back are no part of it.
        if (mark) EXPECT_EQ(link.sent[link.sent.size() - 2], " !" + probeFrame() + probeFrame(2));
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
        // Nothing of the last round's is left on the link.
        link.deliver(link.unread());
        monitor().context.state[MonitorState::TargetRunning] = 1;
        link.send("!");
        link.send(reply);
        // The refusal answered leaves the link to be proven before the stop.
        link.send(probeAnswer() + probeAnswer(2));
        link.send("(000F0000)");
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
        // The first attempt's coverage reply may still come, of any length.
        EXPECT_EQ(link.sent[3], " !" + probeFrame() + probeFrame(2)) << link.allSent();
        ASSERT_GE(link.sent.size(), 5u) << link.allSent();
        EXPECT_EQ(link.sent[4].substr(0, 3), "(35") << link.allSent();
        errorState().clear();
    }
}

TEST_F(ExchangeTurn, ASendLeftWithoutItsReceiveEndsItsTurnAndItsReplyIsNotTheNextOnes) {
    qel::test::FakePump pump;
    // A macro program sends a command and ends before it takes the reply.
    pump.post([&] {
        link.send("(0)");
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
            link.play({ScriptedMonitor::reply(probeAnswer()), ScriptedMonitor::reply("(000456)")});
            count = countCommand();
        });
        pump.pumpPending();
    });
    pump.pumpPending();
    EXPECT_EQ(count, 0x456);
    // The reply left owed is dropped up to the answer of the probe that
    // proves the link in step.
    EXPECT_EQ(link.sent, (std::vector<std::string>{"(30001000)", " !" + probeFrame(), "(B00000000000FF)"}));
    EXPECT_FALSE(win::targetTurnHeld());
}

// What a handler delivered among a caller's split calls tries: a command of
// the core, a command built through the primitives with a binary frame of
// its own, and a raw block (what a raw block takes: the turn).
struct HandlersTries {
    std::optional<std::int32_t> count;
    std::uint32_t countError = 0;
    std::int32_t framesAction = 0;
    std::int32_t framesEnd = 0;
    bool rawBlockRefused = false;
    bool turnHeld = false;

    void run() {
        turnHeld = win::targetTurnHeld();
        count = countCommand();
        countError = errorState().error();
        in3_send_command(code::kProgramDownload);
        framesAction = in3_send_bin_action();
        framesEnd = in3_send_bin_char(')', nullptr);
        const win::TargetTurn raw;
        rawBlockRefused = !raw;
    }
};

// The caller's command: the reset vector's query, its reply "ABCD"; or the
// download command with a binary frame of one record of "01" at 10000h.
const std::string kRecordFrame = "(0B" "010000" "0002" "01" "9F" ".)";

struct SplitCase {
    const char* name;
    bool binary;
    // The handler is delivered after this many of the caller's calls.
    std::size_t before;
};

TEST_F(ExchangeTurn, AHandlerAmongACallersSplitCallsIsRefusedAndTheCallersCommandGoesAsBuilt) {
    const SplitCase cases[] = {
        {"after the command's start", false, 1},
        {"after its send", false, 2},
        {"after a binary frame's head", true, 4},
        {"after a binary frame's record", true, 5},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        link.sent.clear();
        errorState().clear();
        qel::test::FakePump pump;
        HandlersTries tries;
        char state = 0;
        std::uint32_t data = 0;
        const std::uint8_t record[] = {0x30, 0x31};
        std::vector<std::function<void()>> calls;
        if (!c.binary) {
            link.send("(0ABCD)");
            calls = {[] { in3_send_command(code::kResetVector); },
                     [] { in3_send_action(); },
                     [&] {
                         state = in3_receive_state();
                         data = in3_receive_hex(4);
                     }};
        } else {
            link.send("(0)");
            link.send("(0)");
            calls = {[] { in3_send_command(code::kProgramDownload); },
                     [] { in3_send_action(); },
                     [&] { state = in3_receive_state(); },
                     [] { in3_send_bin_action(); },
                     [&] { in3_put_hex_data(0x10000, 2, record); },
                     [] {
                         in3_send_bin_char('.', nullptr);
                         in3_send_bin_char(')', nullptr);
                     },
                     [&] { state = in3_receive_state(); }};
        }
        pump.post([&] {
            for (std::size_t i = 0; i < calls.size(); ++i) {
                // A macro program's stop poll among its calls.
                if (i == c.before) {
                    pump.post([&] { tries.run(); });
                    pump.pumpPending();
                }
                calls[i]();
            }
        });
        pump.pumpPending();
        EXPECT_TRUE(tries.turnHeld) << "the caller's command was not owed from its first part";
        EXPECT_EQ(tries.count, std::nullopt);
        EXPECT_EQ(tries.countError, kRefused);
        EXPECT_EQ(tries.framesAction, 0) << "the handler's frame was begun";
        EXPECT_EQ(tries.framesEnd, 0);
        EXPECT_TRUE(tries.rawBlockRefused);
        const std::vector<std::string> expected =
            c.binary ? std::vector<std::string>{"(0B)", kRecordFrame} : std::vector<std::string>{"(1F)"};
        EXPECT_EQ(link.sent, expected) << link.allSent();
        EXPECT_EQ(state, '0') << error();
        if (!c.binary) EXPECT_EQ(data, 0xABCDu) << "the caller got another's reply";
        EXPECT_FALSE(win::targetTurnHeld()) << "the turn outlived the reply";
    }
}

// A caller that begins a command and never sends it, or sends a binary
// frame's head and never ends it, holds the target no longer once it has
// returned to its loop, or once it says it has ended (a macro program's
// end): the next command, begun by a later event, goes alone and gets its
// own reply.
TEST_F(ExchangeTurn, ACommandLeftUnfinishedEndsItsTurnWithItsCallerAndTheNextGoesAlone) {
    struct Left {
        const char* name;
        std::function<void()> calls;
        bool endsHere;
    };
    const Left cases[] = {
        {"a command begun and returned from", [] { in3_send_command(code::kResetVector); }, false},
        {"a binary head buffered and returned from",
         [] {
             in3_send_command(code::kProgramDownload);
             in3_send_bin_action();
         },
         false},
        {"a command begun by a program that has ended", [] { in3_send_command(code::kResetVector); }, true},
    };
    for (const Left& left : cases) {
        SCOPED_TRACE(left.name);
        link.sent.clear();
        qel::test::FakePump pump;
        bool heldAfterEnd = true;
        pump.post([&] {
            left.calls();
            if (!left.endsHere) return;
            win::releaseKeptTurnsHere();
            heldAfterEnd = win::targetTurnHeld();
        });
        pump.pumpPending();
        if (left.endsHere) EXPECT_FALSE(heldAfterEnd);
        EXPECT_FALSE(win::targetTurnHeld());

        std::optional<std::int32_t> count;
        pump.post([&] {
            pump.post([&] {
                link.send("(000456)");
                count = countCommand();
            });
            pump.pumpPending();
        });
        pump.pumpPending();
        EXPECT_EQ(count, 0x456);
        EXPECT_EQ(link.sent, std::vector<std::string>{"(B00000000000FF)"}) << link.allSent();
    }
}

// A command belongs to the caller that began it through the primitives, for
// as long as that caller is under way and no other command has replaced it.
// Once it is given up, the caller's later send goes nowhere: it sends
// nothing, says why, and the receive after it reads nothing, so no reply is
// taken for another's and the next command gets its own.
struct GivenUp {
    const char* name;
    // Each runs in a delivery of its own; the last one's sends are refused.
    std::vector<std::function<void()>> deliveries;
    // What goes on the link before the refused sends: the caller's or the
    // core's own frames.
    std::vector<std::string> sentBefore;
    // What the refused send answers: the text send "{", a frame's parts the
    // failed link state.
    std::int32_t refusal;
};

struct RefusedSend {
    std::int32_t action = 0;
    char state = 0;
    std::uint32_t actionError = 0;
    std::size_t sentBefore = 0;
    std::size_t sentAfter = 0;
};

TEST_F(ExchangeTurn, ACallersSendOfACommandItNoLongerOwnsSendsNothingAndTheNextCommandGetsItsOwnReply) {
    const std::uint8_t record[] = {0x30, 0x31};
    // Each case on a link of its own, so that none inherits another's.
    ProtocolMonitor* peer = &link;
    const auto count = [&] {
        peer->send("(000123)");
        EXPECT_EQ(countCommand(), 0x123);
    };
    const std::string countFrame = "(B00000000000FF)";
    RefusedSend seen;
    const auto textSend = [&] {
        seen.sentBefore = peer->sent.size();
        seen.action = in3_send_action();
        seen.actionError = error();
        seen.state = in3_receive_state();
        seen.sentAfter = peer->sent.size();
    };
    const auto binarySend = [&] {
        seen.sentBefore = peer->sent.size();
        seen.action = in3_send_bin_action();
        seen.actionError = error();
        in3_put_hex_data(0x10000, 2, record);
        in3_send_bin_char('.', nullptr);
        in3_send_bin_char(')', nullptr);
        seen.state = in3_receive_state();
        seen.sentAfter = peer->sent.size();
    };
    const auto frameEnd = [&] {
        seen.sentBefore = peer->sent.size();
        seen.action = in3_send_bin_char('.', nullptr);
        seen.actionError = error();
        in3_send_bin_char(')', nullptr);
        seen.state = in3_receive_state();
        seen.sentAfter = peer->sent.size();
    };
    const GivenUp cases[] = {
        {"begun; another delivery's command; sent",
         {[] { in3_send_command(code::kResetVector); }, count, textSend},
         {countFrame},
         kNoReply},
        {"begun; sent by the next delivery", {[] { in3_send_command(code::kResetVector); }, textSend}, {}, kNoReply},
        {"begun by a program that ended; sent by the next in the same delivery",
         {[&] {
             in3_send_command(code::kResetVector);
             win::releaseKeptTurnsHere();
             textSend();
         }},
         {},
         kNoReply},
        {"begun; replaced by the core's own command; sent",
         {[&] {
             in3_send_command(code::kResetVector);
             count();
             textSend();
         }},
         {countFrame},
         kNoReply},
        {"a frame's command begun; another delivery's command; its frame sent",
         {[] { in3_send_command(code::kProgramDownload); }, count, binarySend},
         {countFrame},
         exported(LinkState::Failed)},
        {"a frame's head buffered; its end sent by the next delivery",
         {[] {
              in3_send_command(code::kProgramDownload);
              in3_send_bin_action();
          },
          frameEnd},
         {},
         exported(LinkState::Failed)},
    };
    for (const GivenUp& c : cases) {
        SCOPED_TRACE(c.name);
        ProtocolMonitor fresh;
        prepare(fresh);
        peer = &fresh;
        monitor().context.protocol.setLink(&fresh);
        errorState().clear();
        seen = {};
        qel::test::FakePump pump;
        for (const auto& delivery : c.deliveries) {
            pump.post(delivery);
            pump.pumpPending();
        }
        EXPECT_EQ(seen.sentAfter, seen.sentBefore) << "the refused caller sent " << peer->allSent();
        EXPECT_EQ(fresh.sent, c.sentBefore) << peer->allSent();
        EXPECT_EQ(seen.action, c.refusal) << "the send was not refused";
        EXPECT_EQ(seen.actionError, kRefused) << "the refusal did not say why";
        EXPECT_EQ(seen.state, kNoReply) << "the refused caller read a reply";
        EXPECT_FALSE(win::targetTurnHeld());

        // The next whole command, begun by a later event, gets its own reply.
        std::optional<std::int32_t> next;
        pump.post([&] {
            fresh.send("(000456)");
            next = countCommand();
        });
        pump.pumpPending();
        EXPECT_EQ(next, 0x456) << error();
        ASSERT_FALSE(fresh.sent.empty());
        EXPECT_EQ(fresh.sent.back(), countFrame);
        EXPECT_EQ(fresh.sent.size(), c.sentBefore.size() + 1) << fresh.allSent();
        monitor().context.protocol.setLink(&link);
    }
}

// A frame's head that a caller left in the transmit buffer is not the next
// caller's to end: that caller began a command of its own, and what it sends
// carries nothing of the other's frame.
TEST_F(ExchangeTurn, AFramesHeadLeftByAGivenUpCallerGoesWithNoLaterCallersCharacters) {
    qel::test::FakePump pump;
    pump.post([] {
        in3_send_command(code::kProgramDownload);
        in3_send_bin_action();
    });
    pump.pumpPending();
    pump.post([] {
        in3_send_command(code::kResetVector);
        in3_send_bin_char('.', nullptr);
        in3_send_bin_char(')', nullptr);
    });
    pump.pumpPending();
    // The later caller's characters go, and they alone.
    EXPECT_EQ(link.sent, std::vector<std::string>{".)"}) << "sent: " << link.allSent();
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
        link.send("(0ABCD)");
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
    EXPECT_TRUE(heldWhileOwed) << "the caller keeps the turn until its reply";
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
        link.send("(0ABCD)");
        in3_send_command(code::kResetVector);
        in3_send_action();
        // The person's Stop, delivered by the program's stop poll.
        pump.post([&] { outcome = win::requestStop(); });
        pump.pumpPending();
        sentBeforeReceive = link.sent.size();
        state = in3_receive_state();
        data = in3_receive_hex(4);
    });
    EXPECT_EQ(outcome, win::StopOutcome::Bound) << "the program's exchange was not under way";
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
    link.send("(0)");
    in3_send_command(code::kGo);
    in3_send_hex(0x1000, 6);
    ASSERT_EQ(in3_send_action(), 1);
    std::optional<std::int32_t> count;
    {
        const win::ProgramEventLoop loop;
        pump.post([&] {
            link.play({ScriptedMonitor::reply(probeAnswer()), ScriptedMonitor::reply("(000456)")});
            count = countCommand();
        });
        pump.pumpPending();
    }
    EXPECT_EQ(count, 0x456);
    // The reply left owed is dropped up to the answer of the probe that
    // proves the link in step.
    EXPECT_EQ(link.sent, (std::vector<std::string>{"(30001000)", " !" + probeFrame(), "(B00000000000FF)"}));
}

INSTANTIATE_TEST_SUITE_P(Callers, OwedReply,
                         ::testing::Values(Caller{"InAHandler", true}, Caller{"OutsideEveryDelivery", false}),
                         [](const ::testing::TestParamInfo<Caller>& info) { return info.param.name; });

}  // namespace
}  // namespace qel::core::monitor::test
