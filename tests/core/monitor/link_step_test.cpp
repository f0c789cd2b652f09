// After any failure of an exchange, against a monitor that answers every
// frame in order and never answers a bare "!", the next commands get their
// own replies: the replies still owed are passed over, a refusal in an owed
// reply's place is answered and not followed by its frame, and a frame that
// was never answered costs one silence, once. Whatever the monitor sends or
// fails to send, no command takes another's reply as its own but where the
// two cannot be told apart, and every call waits out one time-out at most.
#include "core/target/monitor/monitor_command_codes.h"
#include "monitor_fixture.h"
#include "protocol_monitor.h"

#include "core/target/monitor/monitor_state_table.h"

#include <cstdio>
#include <functional>

namespace qel::core::monitor::test {
namespace {

using Answer = ProtocolMonitor::Answer;

std::string hex(std::uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// The dump of `count` bytes at an address is filled with the address's
// third byte: 0x28, 0x29 and 0x21 put frame marks and a "!" in the data.
std::uint8_t fillOf(std::uint32_t address) { return static_cast<std::uint8_t>(address >> 16); }

std::string dumpReply(std::uint32_t address, std::size_t count) {
    const std::string travelled = escaped(std::string(count, static_cast<char>(fillOf(address))));
    return "(0" + travelled + checksumDigits(travelled, 2) + ")";
}

// The monitor's usual replies: a dump gives its address's fill; the reset
// vector read gives the number of the frame it answers, counted from 1.
std::string usualReply(const ProtocolMonitor& peer, const std::string& frame) {
    if (frame.rfind("41", 0) == 0 && frame.size() == 13) {
        const auto address = static_cast<std::uint32_t>(std::stoul(frame.substr(2, 6), nullptr, 16));
        return dumpReply(address, std::stoul(frame.substr(9, 4), nullptr, 16));
    }
    if (frame == "1F") return "(0" + hex(static_cast<std::uint32_t>(peer.received), 6) + ")";
    return "(Q)";
}

enum class Command { Text, Dump };
const char* nameOf(Command c) { return c == Command::Text ? "text reply" : "binary reply"; }

class LinkStep : public MonitorTest {
public:
    void SetUp() override {
        MonitorTest::SetUp();
        peer.usualReply = [this](const std::string& frame) { return usualReply(peer, frame); };
        peer.seconds = kSeconds;
        monitor().context.protocol.setLink(&peer);
        // The monitor's clock is the protocol's.
        monitor().context.protocol.setTicks({[this] { return peer.now; }, [this] { ++peer.now; }});
    }

    static constexpr std::int32_t kSeconds = 4;
    static constexpr std::uint32_t kTimeOut = kSeconds * 1000;

    // One call as a user sees it: whether it succeeded, whether what it
    // returned was its own reply, and the time-outs it waited out.
    struct Outcome {
        bool succeeded = false;
        bool own = false;
        std::size_t timeOuts = 0;
        std::uint32_t error = 0;
    };
    Outcome call(Command c, std::size_t count = 8, std::uint8_t fill = 0) {
        Outcome o;
        const std::size_t timeOutsBefore = peer.timeOuts;
        errorState().clear();
        if (c == Command::Text) {
            const std::size_t before = peer.received;
            std::uint32_t value = 0;
            o.succeeded = in3_cmd_1F(&value, '1') == '0';
            // Its frame, or the same frame sent again after a refusal.
            o.own = value > before && value <= peer.received;
        } else {
            const std::uint32_t address = (fill ? std::uint32_t(fill) << 16 | (nextAddress() & 0xFFFF)
                                                : nextAddress());
            std::vector<std::uint8_t> bytes(count, 0xEE);
            o.succeeded = in3_DUMP(address, '0', static_cast<std::int32_t>(count), bytes.data()) == '0';
            o.own = bytes == std::vector<std::uint8_t>(count, fillOf(address));
        }
        o.error = error();
        o.timeOuts = peer.timeOuts - timeOutsBefore;
        return o;
    }

    // A command of the kind given; true when it succeeded.
    bool run(Command c, std::size_t count = 8) {
        if (c == Command::Text) {
            std::uint32_t value = 0;
            return in3_cmd_1F(&value, '1') == '0';
        }
        // Filled with ")": its rest cannot be passed over by looking for one.
        const std::uint32_t address = 0x290000 | (nextAddress() & 0xFFFF);
        std::vector<std::uint8_t> bytes(count);
        return in3_DUMP(address, '0', static_cast<std::int32_t>(count), bytes.data()) == '0';
    }

    // Each command gets its own reply: the value of the frame it sent, the
    // bytes of the address it read.
    void expectOwnReplies(const char* when, Command first = Command::Text) {
        SCOPED_TRACE(when);
        for (int i = 0; i < 4; ++i) {
            if ((i % 2 == 0) == (first == Command::Text)) {
                std::uint32_t value = 0;
                ASSERT_EQ(in3_cmd_1F(&value, '1'), '0') << error();
                EXPECT_EQ(value, peer.received) << "the reset vector read took another frame's reply";
            } else {
                const std::uint32_t address = nextAddress();
                std::vector<std::uint8_t> bytes(8, 0);
                ASSERT_EQ(in3_DUMP(address, '0', 8, bytes.data()), '0') << error();
                EXPECT_EQ(bytes, std::vector<std::uint8_t>(8, fillOf(address)))
                    << "the dump took another frame's reply";
            }
        }
        EXPECT_EQ(peer.unread(), 0u) << "replies were left unread";
    }

    std::uint32_t nextAddress() {
        static constexpr std::uint8_t kFills[] = {0x28, 0x29, 0x21, 0x1B, 0x41, 0x00};
        const std::uint32_t n = addresses_++;
        return std::uint32_t(kFills[n % std::size(kFills)]) << 16 | n << 4;
    }

    ProtocolMonitor peer;

private:
    std::uint32_t addresses_ = 0;
};

struct Failure {
    const char* name;
    std::vector<Answer> answers;  // to the failing command's frames
    bool failSend = false;
    bool succeeds = false;  // the failing command still gets what it can
    std::uint32_t error = 0;
    // The monitor stalls after its answers and goes on only after the
    // failing command (and `alsoWhileStalled` more commands) gave up.
    bool stalls = false;
    int alsoWhileStalled = 0;
};

std::vector<Failure> failures() {
    const std::string longText = "(0" + std::string(2000, '7') + ")";
    return {
        {"no reply at all (the frame never reached the monitor)", {ProtocolMonitor::ignore()}, false, false,
         kErrTimeOut},
        {"')' before '(' and nothing else", {ProtocolMonitor::reply(")")}, false, false, 16315},
        {"')' before '(', then the reply", {ProtocolMonitor::noiseThenReply(")")}, false, false, 16315},
        {"a refusal twice", {ProtocolMonitor::refuse(), ProtocolMonitor::refuse()}, false, false, 16316},
        {"a failed send", {}, true, false, 16013},
        {"a late reply", {ProtocolMonitor::stallAfter(0)}, false, false, kErrTimeOut, true},
        {"a reply broken part-way, its rest late", {ProtocolMonitor::stallAfter(5)}, false, false, kErrTimeOut,
         true},
        {"a late refusal", {ProtocolMonitor::refuse(0)}, false, false, kErrTimeOut, true},
        {"two stalls in a row", {ProtocolMonitor::stallAfter(0)}, false, false, kErrTimeOut, true, 1},
    };
}

TEST_F(LinkStep, AfterEachFailureTheNextCommandsGetTheirOwnReplies) {
    for (const Command failing : {Command::Text, Command::Dump}) {
        for (const Failure& f : failures()) {
            SCOPED_TRACE(std::string(f.name) + ", " + nameOf(failing));
            expectOwnReplies("before");
            peer.script.assign(f.answers.begin(), f.answers.end());
            peer.failSends = f.failSend;
            errorState().clear();
            EXPECT_EQ(run(failing), f.succeeds);
            EXPECT_EQ(error(), f.error);
            peer.failSends = false;
            for (int i = 0; i < f.alsoWhileStalled; ++i) {
                errorState().clear();
                EXPECT_FALSE(run(Command::Text)) << "a stalled monitor answered";
                EXPECT_EQ(error(), kErrTimeOut);
            }
            const std::size_t framesBefore = peer.frames.size();
            if (f.stalls) peer.goOn();
            expectOwnReplies("after", failing);
            // Two reads and two dumps, none of them sent twice, and nothing
            // given up sent again.
            EXPECT_LE(peer.frames.size(), framesBefore + 5);
        }
    }
}

// A text reply longer than the reply buffer is taken as far as it fits; its
// rest is passed over before the next frame goes.
TEST_F(LinkStep, TheRestOfAReplyLongerThanTheBufferIsPassedOver) {
    peer.script.push_back(ProtocolMonitor::reply("(0" + std::string(3000, '7') + ")"));
    std::uint32_t value = 0;
    EXPECT_EQ(in3_cmd_1F(&value, '1'), '0') << error();
    EXPECT_EQ(value, 0x777777u);
    expectOwnReplies("after");
}

// A refusal that arrives where a given-up frame's reply is owed is that
// frame's answer: the host answers it "!" and does not send the frame again.
TEST_F(LinkStep, ALateRefusalIsAnsweredAndItsFrameNotSentAgain) {
    peer.script.push_back(ProtocolMonitor::refuse(0));
    EXPECT_FALSE(run(Command::Text));
    peer.goOn();
    peer.sent.clear();
    std::uint32_t value = 0;
    ASSERT_EQ(in3_cmd_1F(&value, '1'), '0') << error();
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(peer.sent, (std::vector<std::string>{"(1F)", "!"}));
}

// A dump of the largest count, stalled part-way through its reply: the next
// command passes its rest over, block by block, and gets its own reply.
TEST_F(LinkStep, TheRestOfALargeDumpIsPassedOverBlockByBlock) {
    for (const std::int64_t cut : {std::int64_t(0), std::int64_t(1), std::int64_t(2047), std::int64_t(2048),
                                   std::int64_t(40000), std::int64_t(65535 + 1)}) {
        SCOPED_TRACE(cut);
        peer.script.push_back(ProtocolMonitor::stallAfter(cut));
        EXPECT_FALSE(run(Command::Dump, 0xFFFF));
        EXPECT_EQ(error(), kErrTimeOut);
        peer.goOn();
        expectOwnReplies("after");
    }
}

// A misbehaviour of the monitor, played by the calls it fails; from its end
// on, the monitor answers every frame normally.
struct Misbehaviour {
    const char* name;
    std::function<void(LinkStep&, std::vector<LinkStep::Outcome>&)> play;
    // Calls that may return an earlier frame's reply: where the protocol
    // cannot tell the two apart.
    int mayTakeAnother = 0;
    // The first command after it gets its own reply too (nothing was lost).
    bool firstAfterRight = false;
    // The first command after it, and the fill of its data if a dump.
    Command firstAfter = Command::Text;
    std::uint8_t firstAfterFill = 0;
    // From this command after it on, none waits out a time-out.
    std::size_t quickFrom = 2;
};

std::string badChecksumDump(std::size_t count) { return "(0" + std::string(count, 'A') + "00)"; }

std::vector<Misbehaviour> misbehaviours() {
    using O = std::vector<LinkStep::Outcome>;
    constexpr std::uint32_t T = LinkStep::kTimeOut;
    std::vector<Misbehaviour> all = {
        {"a text reply broken part-way, its rest never sent",
         [](LinkStep& t, O& o) {
             t.peer.script = {ProtocolMonitor::reply("(0T00000")};
             o.push_back(t.call(Command::Text));
         }},
        {"a 4 KiB dump answered by a short text reply",
         [](LinkStep& t, O& o) {
             t.peer.script = {ProtocolMonitor::reply("(0123456)")};
             o.push_back(t.call(Command::Dump, 4096));
         }},
        {"a dump answered by a longer dump",
         [](LinkStep& t, O& o) {
             t.peer.script = {ProtocolMonitor::reply(dumpReply(0x410000, 16))};
             o.push_back(t.call(Command::Dump, 8));
         }},
        {"a dump answered by one of 8 KiB of frame marks",
         [](LinkStep& t, O& o) {
             t.peer.script = {ProtocolMonitor::reply(dumpReply(0x290000, 8192))};
             o.push_back(t.call(Command::Dump, 8));
         }},
        {"a dump answered by one of 8 KiB of letters",
         [](LinkStep& t, O& o) {
             t.peer.script = {ProtocolMonitor::reply(dumpReply(0x410000, 8192))};
             o.push_back(t.call(Command::Dump, 8));
         }},
        {"a dump answered by a shorter dump",
         [](LinkStep& t, O& o) {
             t.peer.script = {ProtocolMonitor::reply(dumpReply(0x410000, 4))};
             o.push_back(t.call(Command::Dump, 8));
         }},
        {"a dump answered twice with a wrong checksum",
         [](LinkStep& t, O& o) {
             t.peer.script = {ProtocolMonitor::reply(badChecksumDump(8)), ProtocolMonitor::reply(badChecksumDump(8))};
             o.push_back(t.call(Command::Dump, 8));
         }},
        {"')' alone to a text command",
         [](LinkStep& t, O& o) {
             t.peer.script = {ProtocolMonitor::reply(")")};
             o.push_back(t.call(Command::Text));
         }},
        {"')' alone to a dump",
         [](LinkStep& t, O& o) {
             t.peer.script = {ProtocolMonitor::reply(")")};
             o.push_back(t.call(Command::Dump));
         }},
        {"a text frame dropped",
         [](LinkStep& t, O& o) {
             t.peer.script = {ProtocolMonitor::ignore()};
             o.push_back(t.call(Command::Text));
         }},
        {"a dump's frame dropped",
         [](LinkStep& t, O& o) {
             t.peer.script = {ProtocolMonitor::ignore()};
             o.push_back(t.call(Command::Dump));
         }},
        {"a failed send",
         [](LinkStep& t, O& o) {
             t.peer.failSends = true;
             o.push_back(t.call(Command::Text));
             o.push_back(t.call(Command::Dump));
             t.peer.failSends = false;
         }},
        {"deaf for 2.5 time-outs (a restart)",
         [](LinkStep& t, O& o) {
             const std::uint32_t until = t.peer.now + 5 * T / 2;
             t.peer.deafUntil(until);
             for (int i = 0; t.peer.now < until; ++i) o.push_back(t.call(i % 2 ? Command::Dump : Command::Text));
         }},
        {"two dumps answered late, the second 1.5 time-outs after the first",
         [](LinkStep& t, O& o) {
             const std::uint32_t first = t.peer.now + 5 * T / 2;
             t.peer.script = {ProtocolMonitor::at(first), ProtocolMonitor::at(first + 3 * T / 2)};
             o.push_back(t.call(Command::Dump));
             o.push_back(t.call(Command::Dump));
         },
         1},
        {"two text replies late, the second 1.5 time-outs after the first",
         [](LinkStep& t, O& o) {
             const std::uint32_t first = t.peer.now + 5 * T / 2;
             t.peer.script = {ProtocolMonitor::at(first), ProtocolMonitor::at(first + 3 * T / 2)};
             o.push_back(t.call(Command::Text));
             o.push_back(t.call(Command::Text));
         },
         1},
    };
    // A dump answered late and damaged: passed over where it stops fitting,
    // and the next command's reply, right behind it, is that command's.
    all.push_back({"a dump answered 1.5 time-outs late with a wrong checksum",
                   [](LinkStep& t, O& o) {
                       t.peer.script = {ProtocolMonitor::late(3 * T / 2, badChecksumDump(8))};
                       o.push_back(t.call(Command::Dump, 8));
                   },
                   0, true});
    // A dump answered late whose data read as a text reply, and the text
    // command after it never answered: it does not take the dump's reply.
    all.push_back({"a dump of letters answered 1.5 time-outs late, the next frame lost", [](LinkStep& t, O& o) {
                       t.peer.script = {ProtocolMonitor::late(3 * T / 2), ProtocolMonitor::ignore()};
                       o.push_back(t.call(Command::Dump, 8, 0x41));
                       o.push_back(t.call(Command::Text));
                   }});
    // A text frame lost, and the next reply a dump whose data are frame
    // marks: the text reply counted owed is not found inside it.
    for (const std::uint8_t fill : {0x28, 0x29}) {
        all.push_back({"a text frame lost, then a dump of frame marks",
                       [](LinkStep& t, O& o) {
                           t.peer.script = {ProtocolMonitor::ignore()};
                           o.push_back(t.call(Command::Text));
                       },
                       0, true, Command::Dump, fill});
    }
    // A register read whose send failed, then a dump whose data are no
    // text: the reply counted in doubt for the read is not the dump's "(0"
    // with its data, and the dump takes its own at once (a target stalled
    // in the middle of a frame, and the next command after it).
    for (const std::uint8_t fill : {0x1B, 0x28, 0xC3}) {
        all.push_back({"a register read whose send failed, then a dump of bytes that are no text",
                       [](LinkStep& t, O& o) {
                           t.peer.failSends = true;
                           o.push_back(t.call(Command::Text));
                           t.peer.failSends = false;
                       },
                       0, true, Command::Dump, fill});
    }
    // A register read answered with a dump's 4 KiB, whose data hold frame
    // marks, control bytes or bytes past ASCII: no text reply's. (One of
    // printable characters only is a long text reply, taken as far as the
    // reply buffer holds.)
    for (const std::uint8_t fill : {0x29, 0x28, 0x00, 0xC3}) {
        all.push_back({"a register read answered by a 4 KiB dump of a byte that is no text", [fill](LinkStep& t, O& o) {
                           t.peer.script = {ProtocolMonitor::reply(dumpReply(std::uint32_t(fill) << 16, 4096))};
                           o.push_back(t.call(Command::Text));
                       }});
    }
    // Stalled part-way through a dump whose data travel escaped; the rest
    // comes once the call has given up: nothing is lost, so the very next
    // command is right.
    for (const std::uint8_t fill : {0x21, 0x1B, 0x11}) {
        for (const std::int64_t cut : {0, 1, 2, 5, 40, 130}) {
            all.push_back({"a dump of escaped data stalled part-way, its rest late",
                           [fill, cut](LinkStep& t, O& o) {
                               t.peer.script = {ProtocolMonitor::stallAfter(cut)};
                               o.push_back(t.call(Command::Dump, 64, fill));
                               t.peer.goOn();
                           },
                           0, true});
        }
    }
    // What was passed over at once, or was never answered, costs no more
    // after it.
    for (Misbehaviour& m : all) {
        const std::string name = m.name;
        if (name.starts_with("')' alone") || name.starts_with("a register read") ||
            name.starts_with("a dump answered by one") || name == "a dump answered by a longer dump" ||
            name.starts_with("a dump of escaped data"))
            m.quickFrom = 0;
        if (name == "a failed send") m.quickFrom = 1;
    }
    return all;
}

TEST_F(LinkStep, WhateverTheMonitorDoesTheSecondCommandAfterItAnswersNormallyIsRight) {
    // Each round shifts which data the dumps after each misbehaviour carry.
    for (int round = 0; round < 6; ++round)
    for (const Misbehaviour& m : misbehaviours()) {
        SCOPED_TRACE(std::string(m.name) + ", round " + std::to_string(round));
        expectOwnReplies("before");
        for (int i = 0; i < round; ++i) nextAddress();
        std::vector<Outcome> during;
        m.play(*this, during);
        std::vector<Outcome> after;
        for (int i = 0; i < 4; ++i) {
            const bool text = (i % 2 == 0) == (m.firstAfter == Command::Text);
            after.push_back(call(text ? Command::Text : Command::Dump, 8, i == 0 ? m.firstAfterFill : 0));
        }
        // What each call gave, for the messages.
        std::string calls;
        for (const auto* part : {&during, &after}) {
            for (const Outcome& o : *part)
                calls += (o.succeeded ? (o.own ? " right" : " another's") : " failed:" + std::to_string(o.error)) +
                         "/" + std::to_string(o.timeOuts);
            calls += part == &during ? " |" : "";
        }
        SCOPED_TRACE("calls:" + calls);
        int tookAnother = 0;
        bool tookLast = false;
        for (std::size_t i = 0; i < during.size() + after.size(); ++i) {
            const Outcome& o = i < during.size() ? during[i] : after[i - during.size()];
            SCOPED_TRACE("call " + std::to_string(i) + " of " + std::to_string(during.size()) + " failing");
            EXPECT_LE(o.timeOuts, 1u) << "a call waited out more than one time-out";
            const bool took = o.succeeded && !o.own;
            if (took) {
                ++tookAnother;
                EXPECT_FALSE(tookLast) << "two commands in a row took another's reply";
            }
            tookLast = took;
        }
        EXPECT_LE(tookAnother, m.mayTakeAnother) << "a command took another's reply as its own";
        for (std::size_t i = m.quickFrom; i < after.size(); ++i)
            EXPECT_EQ(after[i].timeOuts, 0u) << "command " << i << " after the monitor answered normally waited";
        for (std::size_t i = m.firstAfterRight ? 0 : 1; i < after.size(); ++i)
            EXPECT_TRUE(after[i].succeeded && after[i].own)
                << "command " << i << " after the monitor answered normally failed with " << after[i].error;
        EXPECT_EQ(peer.unread(), 0u) << "replies were left unread";
        peer.script.clear();
    }
}

// While the target is silent, every call costs one time-out, and once it
// answers again, its late replies are passed over and the next command gets
// its own.
TEST_F(LinkStep, ASilentTargetCostsOneTimeOutACall) {
    for (const Command c : {Command::Text, Command::Dump}) {
      for (const std::int64_t cut : {std::int64_t(0), std::int64_t(5)}) {
        SCOPED_TRACE(std::string(nameOf(c)) + ", stalled after " + std::to_string(cut) + " bytes");
        // The first reply breaks off there; every later frame finds the
        // target silent.
        peer.script = {ProtocolMonitor::stallAfter(cut)};
        for (int i = 0; i < 5; ++i) {
            const std::uint32_t start = peer.now;
            const Outcome o = call(c);
            EXPECT_FALSE(o.succeeded);
            EXPECT_EQ(o.error, kErrTimeOut);
            EXPECT_EQ(o.timeOuts, 1u) << "call " << i;
            EXPECT_LE(peer.now - start, kTimeOut + 50) << "call " << i;
        }
        peer.goOn();
        expectOwnReplies("after", c);
      }
    }
}

// Passing over what is owed ends where the monitor's replies would have: a
// peer that floods the link in their place fails the command, having been
// read no further than those replies' length, and not for ever.
TEST_F(LinkStep, PassingOverOwedRepliesIsBoundedByTheirLength) {
    for (const Command c : {Command::Text, Command::Dump}) {
        SCOPED_TRACE(nameOf(c));
        ProtocolMonitor::Answer flood = ProtocolMonitor::at(peer.now + 3 * kTimeOut / 2);
        flood.noise = std::string(std::size_t(4) << 20, 'x');
        peer.script = {flood};
        EXPECT_FALSE(call(c).succeeded);
        const std::size_t before = peer.delivered;
        const Outcome o = call(c);
        EXPECT_FALSE(o.succeeded) << "a flood was passed over as owed replies";
        EXPECT_EQ(o.error, kErrTimeOut);
        EXPECT_LT(peer.delivered - before, std::size_t(1) << 20);
        // What the flood left is no reply: it is passed over, a bounded
        // piece each command, until the commands are answered again.
        bool answered = false;
        for (int i = 0; i < 40 && !answered; ++i) answered = call(Command::Text).succeeded;
        EXPECT_TRUE(answered);
        expectOwnReplies("after");
    }
}

// A binary command refused with a state other than "0" whose ")" never
// comes is given up after a text reply's length, not read for ever.
TEST_F(LinkStep, ARefusalOfABinaryCommandIsBoundedInLength) {
    peer.script = {ProtocolMonitor::reply("(A" + std::string(std::size_t(64) << 10, 'x'))};
    const Outcome o = call(Command::Dump);
    EXPECT_FALSE(o.succeeded);
    EXPECT_EQ(o.error, kErrUndefinedMonitorData);
    expectOwnReplies("after");
}

}  // namespace
}  // namespace qel::core::monitor::test
