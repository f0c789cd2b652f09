// After any failure of an exchange, against a monitor that answers every
// frame in order and never answers a bare "!", the next commands get their
// own replies: the replies still owed are passed over, a refusal in an owed
// reply's place is answered and not followed by its frame, and a frame that
// was never answered costs one silence, once. Whatever the monitor sends or
// fails to send, no command takes another's reply as its own but where the
// two cannot be told apart, and every call waits out one time-out at most.
#include "core/api/raw_blocks.h"
#include "core/target/monitor/commands/monitor_command_codes.h"
#include "misbehaviour_table.h"
#include "monitor_fixture.h"
#include "protocol_monitor.h"

#include "core/target/monitor/link/monitor_state_table.h"
#include "core/target/monitor/link/reply_frame_reader.h"
#include "core/target/monitor/link/link_step.h"
#include "core/target/monitor/link/raw_block_follower.h"

#include <algorithm>

namespace qel::core::monitor::test {
namespace {

using Answer = ProtocolMonitor::Answer;

class LinkInStep : public MonitorTest,
                   public MisbehaviourStage,
                   public ::testing::WithParamInterface<ScriptedMonitor::MarkReading> {
public:
    void SetUp() override {
        MonitorTest::SetUp();
        peer.usualReply = usualReply;
        peer.setMarkReading(GetParam());
        peer.seconds = kSeconds;
        monitor().context.protocol.setLink(&peer);
        // The monitor's clock is the protocol's.
        monitor().context.protocol.setTicks({[this] { return peer.time; }, [this] { ++peer.time; }});
    }

    ScriptedMonitor& scripted() override { return peer; }
    bool canFailSends() const override { return true; }
    void failSends(bool on, bool whole) override {
        peer.failSends = on;
        peer.failedSendsGo = whole ? ProtocolMonitor::kWhole : 0;
    }
    std::size_t unread() override { return peer.unread(); }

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

    ProtocolMonitor peer;

protected:
    void beginCall() override {
        timeOutsBefore_ = peer.timeOuts;
        deliveredBefore_ = peer.delivered;
        startedAt_ = peer.time;
    }
    // A call lasts a time-out of silence and what came within it at most;
    // the clock moves a millisecond each pause.
    void endCall(Outcome& o) override {
        o.timeOuts = peer.timeOuts - timeOutsBefore_;
        o.read = peer.delivered - deliveredBefore_;
        o.overran = peer.time - startedAt_ > 2 * kTimeOut;
    }

private:
    std::size_t timeOutsBefore_ = 0;
    std::size_t deliveredBefore_ = 0;
    std::uint32_t startedAt_ = 0;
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
        {"a refusal state '1'", {ProtocolMonitor::reply("(1)")}, false, false, 16214},
        {"a refusal once and then no reply", {ProtocolMonitor::refuse(), ProtocolMonitor::ignore()}, false, false,
         kErrTimeOut},
    };
}

TEST_P(LinkInStep, AfterEachFailureTheNextCommandsGetTheirOwnReplies) {
    for (const Command failing : {Command::Text, Command::Dump}) {
        for (const Failure& f : failures()) {
            SCOPED_TRACE(std::string(f.name) + ", " + nameOf(failing));
            expectOwnReplies("before");
            peer.play(f.answers);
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
            const std::size_t framesBefore = peer.frames().size();
            if (f.stalls) peer.goOn();
            expectOwnReplies("after", failing);
            // Two reads and two dumps, none of them sent twice, and nothing
            // given up sent again.
            EXPECT_LE(peer.frames().size(), framesBefore + 5 + static_cast<std::size_t>(callsToStep()));
        }
    }
}

// A text reply longer than the reply buffer is taken as far as it fits; its
// rest is passed over before the next frame goes.
TEST_P(LinkInStep, TheRestOfAReplyLongerThanTheBufferIsPassedOver) {
    peer.play({ProtocolMonitor::reply("(0" + std::string(3000, '7') + ")")});
    std::uint32_t value = 0;
    EXPECT_EQ(in3_cmd_1F(&value, '1'), '0') << error();
    EXPECT_EQ(value, 0x777777u);
    expectOwnReplies("after");
}

// A refusal that arrives where a given-up frame's reply is owed is that
// frame's answer: the mark that brings the link in step ends its handshake,
// and the frame is not sent again.
TEST_P(LinkInStep, ALateRefusalIsAnsweredAndItsFrameNotSentAgain) {
    peer.play({ProtocolMonitor::refuse(0)});
    EXPECT_FALSE(run(Command::Text));
    peer.goOn();
    peer.sent.clear();
    std::uint32_t value = 0;
    ASSERT_EQ(in3_cmd_1F(&value, '1'), '0') << error();
    EXPECT_EQ(value, peer.received());
    EXPECT_EQ(peer.sent, (std::vector<std::string>{" !" + probeFrame(), "(1F)"}));
}

// A dump of the largest count, stalled part-way through its reply: the next
// command passes its rest over, block by block, and gets its own reply.
TEST_P(LinkInStep, TheRestOfALargeDumpIsPassedOverBlockByBlock) {
    for (const std::int64_t cut : {std::int64_t(0), std::int64_t(1), std::int64_t(2047), std::int64_t(2048),
                                   std::int64_t(40000), std::int64_t(65535 + 1)}) {
        SCOPED_TRACE(cut);
        peer.play({ProtocolMonitor::stallAfter(cut)});
        EXPECT_FALSE(run(Command::Dump, 0xFFFF));
        EXPECT_EQ(error(), kErrTimeOut);
        peer.goOn();
        expectOwnReplies("after");
    }
}

TEST_P(LinkInStep, WhateverTheMonitorDoesTheSecondCommandAfterItAnswersNormallyIsRight) {
    // The parts of the monitor's answers arriving together, and apart as
    // over a serial line.
    for (const bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "parts apart" : "parts together");
        peer.partsApart = apart;
        for (int round = 0; round < (apart ? 2 : 6); ++round)
            for (const Misbehaviour& m : misbehaviours())
                for (const std::string& fault : faultsOfMisbehaviour(*this, m, round)) ADD_FAILURE() << fault;
    }
}

// Once the connection has read the configuration, the probe asks for it
// again and takes only that reply back, its status characters aside,
// followed by its dump: a monitor whose configuration reply now differs
// anywhere else does not prove the link.
TEST_P(LinkInStep, TheProbeAsksForTheConfigurationTheConnectionRead) {
    const std::string fields = "A12" "0A" "0123" "4567" "89AB" "01" "02" "03" "04" "05" "1" "010203";
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "the configuration changed" : "the status characters changed");
        std::size_t answered = 0;
        peer.usualReply = [&](std::size_t received, const std::string& frame) {
            if (frame != "00") return usualReply(received, frame);
            // The status characters change from reply to reply.
            const std::string status = answered++ % 2 ? "XY" : "ZW";
            return "(0" + (changed && answered > 1 ? "B" + fields.substr(1) : fields) + status + ")";
        };
        monitor().context.protocol.setLink(&peer);
        ASSERT_EQ(in3_CONF(), '0') << error();
        peer.play({ProtocolMonitor::ignore()});
        EXPECT_FALSE(run(Command::Text));
        peer.sent.clear();
        errorState().clear();
        EXPECT_EQ(run(Command::Text), !changed) << error() << " " << peer.allSent() << " answered " << answered;
        ASSERT_FALSE(peer.sent.empty());
        EXPECT_EQ(peer.sent.front(), " !(00)" + probeFrame());
        peer.usualReply = usualReply;
        // A later probe proves the link where the configuration is as read
        // by this link: none is known on a new one.
        monitor().context.protocol.setLink(&peer);
        peer.deliver(peer.unread());
    }
}

// A healthy link is never probed: commands of both shapes, one after the
// other, send their own frames and nothing else.
TEST_P(LinkInStep, AHealthyLinkSendsNoProbe) {
    peer.sent.clear();
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(run(Command::Text)) << error();
        ASSERT_TRUE(run(Command::Dump)) << error();
    }
    EXPECT_EQ(monitor().context.protocol.probesSent(), 0u);
    for (const std::string& block : peer.sent) EXPECT_EQ(block.find('!'), std::string::npos) << block;
}

// A client's raw block whose send failed is told so to the rule, however
// much of it went: the next command proves the link first, also where the
// client then read back the whole answer of a frame that went all the same,
// and gets its own reply.
TEST_P(LinkInStep, AClientsRawBlockWhoseSendFailedLeavesTheLinkInDoubt) {
    for (const std::size_t went : {std::size_t(5), ProtocolMonitor::kWhole}) {
        SCOPED_TRACE(went == ProtocolMonitor::kWhole ? "all of it went" : "five bytes went");
        // The memory the probe reads.
        const std::uint32_t read = nextAddress();
        std::vector<std::uint8_t> bytes(8);
        ASSERT_EQ(in3_DUMP(read, '0', 8, bytes.data()), '0') << error();
        const std::uint32_t address = 0x410000 | (nextAddress() & 0xFFFF);
        const std::string frame = "(41" + hex(address, 6) + "0" + hex(8, 4) + ")";
        failSends(true, false);
        peer.failedSendsGo = went;
        const auto send = [this](const char* data, std::int32_t length) {
            return peer.sendBlock(std::span<const char>(data, static_cast<std::size_t>(length))) ? 1 : 0;
        };
        EXPECT_EQ(raw_blocks::sendAndTell(send, &QEL_RawBlockSent, frame.data(), std::int32_t(frame.size())), 0);
        failSends(false, false);
        if (went == ProtocolMonitor::kWhole) {
            // The client reads its answer back whole.
            std::vector<char> answer(test::dumpReply(address, 8).size());
            ASSERT_TRUE(peer.receiveBlock(answer));
            QEL_RawBlockTaken(answer.data(), static_cast<std::int32_t>(answer.size()));
        }
        peer.sent.clear();
        const std::size_t before = monitor().context.protocol.probesSent();
        expectOwnReplies("after");
        EXPECT_EQ(monitor().context.protocol.probesSent(), before + 1);
        ASSERT_FALSE(peer.sent.empty());
        // What the block's frames are owed is not known: two dumps back to
        // back prove the link.
        EXPECT_EQ(peer.sent.front(), " !" + probeFrame(1, read) + probeFrame(2, read));
    }
}

// A dump still owed when the link is proven, answered late within the
// probe's wait with as many bytes as the probe's first dump asks for: its
// answer proves nothing, and no call after it takes the probe's answer for
// its own. One whose count says nothing (0) may be answered with any.
TEST_P(LinkInStep, AnOwedDumpOfTheProbesCountDoesNotProveTheLink) {
    const struct {
        const char* name;
        bool clients;
        unsigned count;
    } cases[] = {
        {"a dump of the core's that timed out", false, 1},
        {"a client's raw dump left unread", true, 1},
        {"a client's raw dump of count 0 left unread", true, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const std::uint32_t address = nextAddress();
        if (k.clients) {
            const std::string frame = "(41" + hex(address, 6) + "0" + hex(k.count, 4) + ")";
            peer.play({ProtocolMonitor::late(kTimeOut / 2, test::dumpReply(address, 1))});
            ASSERT_TRUE(peer.sendBlock(frame));
            QEL_RawBlockSent(frame.data(), static_cast<std::int32_t>(frame.size()), 1);
        } else {
            peer.play({ProtocolMonitor::late(3 * kTimeOut / 2)});
            std::vector<std::uint8_t> bytes(1);
            EXPECT_NE(in3_DUMP(address, '0', 1, bytes.data()), '0');
        }
        for (const Command c : {Command::Dump, Command::Text}) {
            const Outcome o = call(c, 1);
            EXPECT_TRUE(o.succeeded && o.own)
                << nameOf(c) << (o.succeeded ? " took another's reply" : " failed with " + std::to_string(o.error));
        }
        expectOwnReplies("after");
    }
}

// A target silent for one call fewer in a row than probes are owed at most,
// while a client's raw dumps wait unread: each probe's dumps are of counts
// no probe still owed and no dump owed has, never past the largest a probe
// may use, and once the target answers them all the next command is right.
TEST_P(LinkInStep, ProbesOfASilentTargetNeverShareACountWithWhatIsOwed) {
    std::string raw;
    for (unsigned count = 1; count <= RawBlockFollower::kMaxOwed; ++count)
        raw += "(41" + hex(nextAddress(), 6) + "0" + hex(count, 4) + ")";
    ASSERT_TRUE(peer.sendBlock(raw));
    QEL_RawBlockSent(raw.data(), static_cast<std::int32_t>(raw.size()), 1);
    peer.stall();
    peer.sent.clear();
    // The next command's probe is the last one still taken as owed.
    constexpr std::size_t kCalls = LinkStep::kMostProbesOwed - 1;
    for (std::size_t i = 0; i < kCalls; ++i) ASSERT_FALSE(call(Command::Dump).succeeded) << "call " << i;
    std::vector<std::vector<unsigned>> probes;
    for (const std::string& block : peer.sent) {
        if (!block.starts_with(" !")) continue;
        std::vector<unsigned> counts;
        for (std::size_t at = block.find("(41"); at != std::string::npos; at = block.find("(41", at + 1))
            counts.push_back(static_cast<unsigned>(std::stoul(block.substr(at + 10, 4), nullptr, 16)));
        probes.push_back(counts);
    }
    ASSERT_EQ(probes.size(), kCalls);
    for (std::size_t i = 0; i < probes.size(); ++i) {
        for (const unsigned count : probes[i]) {
            EXPECT_GT(count, RawBlockFollower::kMaxOwed) << "probe " << i << " shares a count with a raw dump";
            EXPECT_LE(count, LinkStep::kLargestProbeCount) << "probe " << i;
            // None of the probes before it, all still owed, has the count.
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_EQ(std::count(probes[j].begin(), probes[j].end(), count), 0)
                    << "probes " << j << " and " << i << " share the count " << count;
        }
    }
    // What the client's block and the probes were owed is passed over.
    peer.goOn();
    expectOwnReplies("after");
}

// A part whose top of the address space does not read (the monitor refuses
// a dump there with a state): the probe reads where a dump of this link
// read, and the call after a time-out gets its own reply.
TEST_P(LinkInStep, TheProbeReadsMemoryThatADumpOfThisLinkRead) {
    peer.usualReply = [](std::size_t received, const std::string& frame) {
        if (frame.rfind("41FF", 0) == 0) return std::string("(3)");
        return usualReply(received, frame);
    };
    for (const Command c : {Command::Text, Command::Dump}) {
        SCOPED_TRACE(nameOf(c));
        ASSERT_TRUE(call(Command::Dump).succeeded) << error();
        peer.play({ProtocolMonitor::ignore()});
        EXPECT_FALSE(call(c).succeeded);
        const Outcome o = call(c);
        EXPECT_TRUE(o.succeeded && o.own) << "failed with " << o.error;
        EXPECT_EQ(o.timeOuts, 0u);
        expectOwnReplies("after", c);
    }
}

// While the target is silent, every call costs one time-out, and once it
// answers again, its late replies are passed over and the next command gets
// its own.
TEST_P(LinkInStep, ASilentTargetCostsOneTimeOutACall) {
    for (const Command c : {Command::Text, Command::Dump}) {
      for (const std::int64_t cut : {std::int64_t(0), std::int64_t(5)}) {
        SCOPED_TRACE(std::string(nameOf(c)) + ", stalled after " + std::to_string(cut) + " bytes");
        // The first reply breaks off there; every later frame finds the
        // target silent.
        peer.play({ProtocolMonitor::stallAfter(cut)});
        for (int i = 0; i < 5; ++i) {
            const std::uint32_t start = peer.time;
            const Outcome o = call(c);
            EXPECT_FALSE(o.succeeded);
            EXPECT_EQ(o.error, kErrTimeOut);
            EXPECT_EQ(o.timeOuts, 1u) << "call " << i;
            EXPECT_LE(peer.time - start, kTimeOut + 50) << "call " << i;
        }
        peer.goOn();
        expectOwnReplies("after", c);
      }
    }
}

// Passing over what is owed ends where the monitor's replies would have: a
// peer that floods the link in their place fails the command, having been
// read no further than those replies' length, and not for ever.
TEST_P(LinkInStep, PassingOverOwedRepliesIsBoundedByTheirLength) {
    for (const Command c : {Command::Text, Command::Dump}) {
        SCOPED_TRACE(nameOf(c));
        ProtocolMonitor::Answer flood = ProtocolMonitor::at(peer.time + 3 * kTimeOut / 2);
        flood.noise = std::string(std::size_t(4) << 20, 'x');
        peer.play({flood});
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

// A binary command refused with a state other than "0" is told by that
// state where its text ends within a reply buffer's length; a longer text,
// or one whose ")" never comes, is given up at that length, not read for
// ever.
TEST_P(LinkInStep, ARefusalOfABinaryCommandIsBoundedInLength) {
    constexpr std::uint32_t kStateA = 16239;
    const struct {
        const char* name;
        std::string reply;
        std::uint32_t error;
    } cases[] = {
        {"a text one short of the bound", "(A" + std::string(ReplyBuffer::kSize - 1, 'x') + ")", kStateA},
        {"a text of the bound", "(A" + std::string(ReplyBuffer::kSize, 'x') + ")", kErrUndefinedMonitorData},
        {"a text one past the bound", "(A" + std::string(ReplyBuffer::kSize + 1, 'x') + ")", kErrUndefinedMonitorData},
        {"64 KiB without its end", "(A" + std::string(std::size_t(64) << 10, 'x'), kErrUndefinedMonitorData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        peer.play({ProtocolMonitor::reply(c.reply)});
        const Outcome o = call(Command::Dump);
        EXPECT_FALSE(o.succeeded);
        EXPECT_EQ(o.error, c.error);
        expectOwnReplies("after");
    }
}

// A client's raw dump frame, whose answer it reads back itself, as long as
// it asked for: the monitor sent one byte more, where the ")" should be.
// That answer does not fit, so the link is brought in step before the next
// command, which gets its own reply and not the ")" left on the link.
TEST_P(LinkInStep, AClientsRawDumpAnsweredLongerThanAskedLeavesTheLinkInDoubt) {
    const std::uint32_t address = 0x410000;
    std::string answer = test::dumpReply(address, std::size_t(8));
    answer.insert(answer.size() - 1, "X");
    peer.play({ProtocolMonitor::reply(answer)});
    const std::string frame = "(41" + hex(address, 6) + "0" + hex(8, 4) + ")";
    ASSERT_TRUE(peer.sendBlock(frame));
    QEL_RawBlockSent(frame.data(), static_cast<std::int32_t>(frame.size()), 1);
    // "(0", the eight bytes, two checksum digits and the ")" it expects.
    std::vector<char> read(2 + 8 + 2 + 1);
    peer.receiveBlock(read);
    ASSERT_EQ(std::string(read.begin(), read.end()), answer.substr(0, read.size()));
    QEL_RawBlockTaken(read.data(), static_cast<std::int32_t>(read.size()));
    expectOwnReplies("after");
}

// A call waits out one time-out of silence at most: a text reply longer
// than the buffer, with the state of a checksum error, whose rest never
// comes, is sent again only once the link is in step, and that wait, in the
// same call, reads only what has come already.
TEST_P(LinkInStep, ACallThatWaitedOutItsSilenceWaitsNoMore) {
    peer.play({ProtocolMonitor::stallAfter(1200, "(2" + std::string(1500, '7') + ")")});
    const Outcome o = call(Command::Text);
    EXPECT_FALSE(o.succeeded);
    EXPECT_EQ(o.error, kErrTimeOut);
    EXPECT_EQ(o.timeOuts, 1u);
    peer.goOn();
    expectOwnReplies("after");
}

// A mark whose send failed but went is answered behind the reply it
// followed; a client's dump frame goes, answered late; the next command's
// mark is answered after that. The first answer to come cannot be told
// from the later mark's, so what comes after it is not the next command's
// until the answers that surely went have all come: the command never takes
// the client's dump, and the commands after it get their own replies.
TEST_P(LinkInStep, AMarkThatWentThoughItsSendFailedLeavesNoClientsReplyToBeTaken) {
    for (const bool answersWithItsReply : {false, true}) {
        SCOPED_TRACE(answersWithItsReply ? "the client's frame answered in time" : "answered late");
        const std::uint32_t client = 0x410000 | (nextAddress() & 0xFFFF);
        const std::string frame = "(41" + hex(client, 6) + "0" + hex(8, 4) + ")";
        peer.play({ProtocolMonitor::stallAfter(0), ProtocolMonitor::late(answersWithItsReply ? 0 : kTimeOut / 4)});
        EXPECT_FALSE(call(Command::Dump).succeeded);
        failSends(true, true);
        EXPECT_FALSE(call(Command::Dump).succeeded) << "a call whose frame could not be sent succeeded";
        failSends(false, false);
        peer.goOn();
        ASSERT_TRUE(peer.sendBlock(frame));
        QEL_RawBlockSent(frame.data(), static_cast<std::int32_t>(frame.size()), 1);
        const Outcome o = call(Command::Dump);
        EXPECT_FALSE(o.succeeded && !o.own) << "the command took the client's dump as its own reply";
        EXPECT_LE(o.timeOuts, 1u);
        expectOwnReplies("after", Command::Dump);
    }
}

INSTANTIATE_TEST_SUITE_P(MarkReadings, LinkInStep, ::testing::ValuesIn(ScriptedMonitor::kMarkReadings),
                         [](const auto& info) { return std::string(ScriptedMonitor::nameOf(info.param)); });

}  // namespace
}  // namespace qel::core::monitor::test
