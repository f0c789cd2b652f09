// After any failure of an exchange, against a monitor that answers every
// frame in order and never answers a bare "!", the next commands get their
// own replies: the replies still owed are passed over, a refusal in an owed
// reply's place is answered and not followed by its frame, and a frame that
// was never answered costs one silence, once.
#include "core/target/monitor/monitor_command_codes.h"
#include "monitor_fixture.h"
#include "protocol_monitor.h"

#include <cstdio>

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
    if (frame == "1F") return "(0" + hex(static_cast<std::uint32_t>(peer.frames.size()), 6) + ")";
    return "(Q)";
}

enum class Command { Text, Dump };
const char* nameOf(Command c) { return c == Command::Text ? "text reply" : "binary reply"; }

class LinkStep : public MonitorTest {
protected:
    void SetUp() override {
        MonitorTest::SetUp();
        peer.usualReply = [this](const std::string& frame) { return usualReply(peer, frame); };
        monitor().context.protocol.setLink(&peer);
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
                EXPECT_EQ(value, peer.frames.size()) << "the reset vector read took another frame's reply";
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
    EXPECT_EQ(peer.sent, (std::vector<std::string>{"!", "(1F)"}));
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

}  // namespace
}  // namespace qel::core::monitor::test
