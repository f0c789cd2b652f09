#include "core/api/in3.h"
#include "core/target/monitor/commands/monitor_command_codes.h"
#include "core/target/monitor/link/monitor_state_table.h"
#include "monitor_fixture.h"
#include "reply_bytes.h"

namespace qel::core::monitor::test {
namespace {

using TextFrame = MonitorTest;

TEST_F(TextFrame, CommandTravelsAsOneParenthesisedBlock) {
    link.send("(0)");
    in3_send_command(code::kGo);
    in3_send_hex(0x123, 6);
    EXPECT_EQ(in3_send_action(), 1);
    EXPECT_EQ(in3_receive_state(), '0');
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0], "(30000123)");
}

TEST_F(TextFrame, HexFieldsKeepOnlyTheirLowDigits) {
    link.send("(0)");
    in3_send_command(code::kGo);
    in3_send_hex(0x1234567, 6);
    in3_send_hex(0xABCDEF12, 8);
    in3_send_hex(0xF, 1);
    in3_send_action();
    EXPECT_EQ(link.sent.at(0), "(30234567ABCDEF12F)");
}

TEST_F(TextFrame, ReplyFieldsAreTakenInOrder) {
    link.send("(0A1B2C3D)");
    in3_send_command(code::kGo);
    in3_send_action();
    ASSERT_EQ(in3_receive_state(), '0');
    EXPECT_EQ(in3_receive_byte(), 'A');
    EXPECT_EQ(in3_receive_hex(2), 0x1Bu);
    EXPECT_EQ(in3_receive_hex(3), 0x2C3u);
    EXPECT_EQ(in3_receive_byte(), 'D');
    // Past the end of the reply: zero characters, never earlier data.
    EXPECT_EQ(in3_receive_byte(), '\0');
    EXPECT_EQ(in3_receive_hex(4), 0u);
    EXPECT_EQ(in3_receive_hex(1000000000), 0u);
}

TEST_F(TextFrame, ReplySplitIntoOneByteBlocks) {
    link.send("(0123456)", true);
    in3_send_command(code::kResetVector);
    in3_send_action();
    ASSERT_EQ(in3_receive_state(), '0');
    EXPECT_EQ(in3_receive_hex(6), 0x123456u);
    EXPECT_EQ(error(), 0u);
}

TEST_F(TextFrame, NoiseBeforeTheFrameIsSkipped) {
    link.send("\r\nxx\x05(0AB)");
    in3_send_command(code::kGo);
    in3_send_action();
    ASSERT_EQ(in3_receive_state(), '0');
    EXPECT_EQ(in3_receive_hex(2), 0xABu);
}

TEST_F(TextFrame, CloseBeforeOpenFailsWithBothMarks) {
    link.send(")(0)");
    in3_send_command(code::kGo);
    in3_send_action();
    EXPECT_EQ(in3_receive_state(), '{');
    EXPECT_EQ(error(), 16315u);
    EXPECT_STREQ(ERR_GetErrstr(0), "(");
    EXPECT_STREQ(ERR_GetErrstr(1), ")");
}

TEST_F(TextFrame, AfterAFailedReplyNothingIsSentUntilTheNextCommand) {
    in3_send_command(code::kGo);
    in3_send_action();
    EXPECT_EQ(in3_receive_state(), '{');  // nothing arrives
    EXPECT_EQ(error(), 16007u);
    EXPECT_EQ(in3_send_action(), '{');
    EXPECT_EQ(in3_receive_state(), '{');
    EXPECT_EQ(link.sent.size(), 1u);
    // Command in progress stays set after a failed reply.
    EXPECT_EQ(word(MonitorState::CommandInProgress), 1);

    // The reply may still come: the next command first proves the link in
    // step with a probe, whose "!" ends the handshake of the refusal in the
    // given-up frame's place, and that frame is not sent again.
    link.setMarkReading(ScriptedMonitor::MarkReading::Ignores);
    link.send("!");
    link.play({ScriptedMonitor::reply(probeAnswer()), ScriptedMonitor::reply("(0)")});
    in3_send_command(code::kGo);
    EXPECT_EQ(in3_send_action(), 1);
    EXPECT_EQ(in3_receive_state(), '0');
    EXPECT_EQ(word(MonitorState::CommandInProgress), 0);
    EXPECT_EQ(link.sent, (std::vector<std::string>{"(30)", " !" + probeFrame(), "(30)"}));
}

TEST_F(TextFrame, FailedSendTakesTheTransportError) {
    link.failSends = true;
    in3_send_command(code::kGo);
    EXPECT_EQ(in3_send_action(), 0);
    EXPECT_EQ(error(), 16013u);
    EXPECT_EQ(in3_receive_state(), '{');
}

TEST_F(TextFrame, NakOnceIsAnsweredAndTheCommandSentAgain) {
    link.send("!");
    link.send("(0)");
    in3_send_command(code::kClear);
    in3_send_action();
    EXPECT_EQ(in3_receive_state(), '0');
    EXPECT_EQ(link.sent, (std::vector<std::string>{"(08)", "!", "(08)"}));
}

TEST_F(TextFrame, NakTwiceFails) {
    link.send("!");
    link.send("!");
    link.send("(0)");
    in3_send_command(code::kClear);
    in3_send_action();
    EXPECT_EQ(in3_receive_state(), '{');
    EXPECT_EQ(error(), 16316u);
    EXPECT_EQ(link.sent, (std::vector<std::string>{"(08)", "!", "(08)", "!"}));
}

TEST_F(TextFrame, NakInsteadOfTheStateCountsAsNak) {
    link.send("(!");
    link.send("(0)");
    in3_send_command(code::kClear);
    in3_send_action();
    EXPECT_EQ(in3_receive_state(), '0');
    EXPECT_EQ(link.sent, (std::vector<std::string>{"(08)", "!", "(08)"}));
}

TEST_F(TextFrame, ChecksumErrorOnceSendsAgain) {
    link.send("(2)");
    link.send("(0)");
    in3_send_command(code::kClear);
    in3_send_action();
    EXPECT_EQ(in3_receive_state(), '0');
    EXPECT_EQ(link.sent, (std::vector<std::string>{"(08)", "(08)"}));
    EXPECT_EQ(error(), 0u);
}

TEST_F(TextFrame, ChecksumErrorTwiceFails) {
    link.send("(2)");
    link.send("(2)");
    in3_send_command(code::kClear);
    in3_send_action();
    EXPECT_EQ(in3_receive_state(), '{');
    EXPECT_EQ(error(), 16232u);
    EXPECT_EQ(link.sent.size(), 2u);
}

TEST_F(TextFrame, ARetryOfOneCommandDoesNotCountAgainstTheNext) {
    link.send("!");  // the re-send then times out
    in3_send_command(code::kClear);
    in3_send_action();
    EXPECT_EQ(in3_receive_state(), '{');
    // The failure leaves the link to be proven first.
    link.send(probeAnswer());
    link.send("!");
    link.send("(0)");
    in3_send_command(code::kClear);
    in3_send_action();
    EXPECT_EQ(in3_receive_state(), '0');
}

TEST_F(TextFrame, QuietStatesSetNoError) {
    ERR_SetErrID(1234);
    link.send("(p)");
    in3_send_command(code::kClear);
    in3_send_action();
    EXPECT_EQ(in3_receive_state(), 'p');
    EXPECT_EQ(error(), 1234u);
}

TEST_F(TextFrame, EveryStateOfTheTableRaisesItsError) {
    for (const auto& row : kMonitorStateErrors) {
        if (row.state == '2') continue;  // asks for the command again
        SCOPED_TRACE(std::string(1, row.state));
        errorState().clear();
        link.send(std::string("(") + row.state + ")");
        in3_send_command(code::kClear);
        in3_send_action();
        EXPECT_EQ(in3_receive_state(), row.state);
        EXPECT_EQ(error(), row.error);
    }
}

TEST_F(TextFrame, StatesOutsideTheTableAreUndefinedData) {
    for (const char state : std::string("hi:r~ \x7F")) {
        SCOPED_TRACE(int(state));
        errorState().clear();
        link.send(std::string("(") + state + ")");
        in3_send_command(code::kClear);
        in3_send_action();
        EXPECT_EQ(in3_receive_state(), '{');
        EXPECT_EQ(error(), 16231u);
    }
}

TEST_F(TextFrame, SelectedRowsOfTheStateTable) {
    // The numbers do not follow the characters in order.
    EXPECT_EQ(errorForState('8'), 16230u);
    EXPECT_EQ(errorForState('C'), 16215u);
    EXPECT_EQ(errorForState('Z'), 16347u);
    EXPECT_EQ(errorForState('q'), 16358u);
    EXPECT_FALSE(errorForState('0'));
    EXPECT_FALSE(errorForState('p'));
    EXPECT_FALSE(errorForState('h'));
}

// The rest of a reply too long for the buffer is still on its way when the
// next command starts: it is dropped as the link is brought in step before
// that command's frame goes.
TEST_F(TextFrame, OverlongReplyIsCutAndItsRestNeverReadAsTheNextReply) {
    const std::string longReply = "(0" + std::string(1500, 'A') + ")";
    link.send(longReply.substr(0, 1200));
    in3_send_command(code::kClear);
    in3_send_action();
    EXPECT_EQ(in3_receive_state(), '0');
    link.send(longReply.substr(1200));
    link.play({ScriptedMonitor::reply(probeAnswer()), ScriptedMonitor::reply("(0BC)")});
    in3_send_command(code::kClear);
    in3_send_action();
    EXPECT_EQ(in3_receive_state(), '0') << error();
    EXPECT_EQ(in3_receive_hex(2), 0xBCu);
    EXPECT_EQ(link.sent, (std::vector<std::string>{"(08)", " !" + probeFrame(), "(08)"}));
}

TEST_F(TextFrame, ACommandTooLongForTheBufferIsNeverSent) {
    in3_send_command(code::kClear);
    for (int i = 0; i < 1100; ++i) in3_send_byte('A');
    EXPECT_EQ(in3_send_action(), 0);
    EXPECT_EQ(error(), 16010u);
    EXPECT_TRUE(link.sent.empty());
    in3_send_command(code::kClear);
    in3_send_hex(1, 5000);
    EXPECT_EQ(in3_send_action(), 0);
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(TextFrame, ALongestCommandThatFitsIsSentWhole) {
    link.send("(0)");
    in3_send_command(code::kClear);
    for (int i = 0; i < 1021; ++i) in3_send_byte('A');
    EXPECT_EQ(in3_send_action(), 1);
    EXPECT_EQ(link.sent.at(0).size(), 1025u);
}

TEST(ReplyFrameParser, PureFunctionOutcomes) {
    struct Case {
        std::string input;
        ReplyRead outcome;
        char state;
        std::string data;
    };
    const std::vector<Case> cases = {
        {"(0ABC)", ReplyRead::Complete, '0', "ABC"},
        {"zz(0)", ReplyRead::Complete, '0', ""},
        {")", ReplyRead::CloseBeforeOpen, '\0', ""},
        {"!", ReplyRead::Refused, '\0', ""},
        {"(0AB!", ReplyRead::Refused, '0', "AB"},
        {"(0AB", ReplyRead::Failed, '0', "AB"},
        {"", ReplyRead::Failed, '\0', ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const auto parsed = parseReplyFrame(c.input);
        EXPECT_EQ(parsed.outcome, c.outcome);
        EXPECT_EQ(parsed.reply.state(), c.state);
        EXPECT_EQ(parsed.reply.data(), c.data);
    }
}

// The time-out bounds the wait for a reply and then the peer's silence in
// it: a reply that keeps coming in blocks is read to its end however long
// it takes, while noise, or a byte now and then, is no answer and ends the
// wait in time.
TEST_F(TextFrame, AReplyMayTrickleLongerThanTheTimeOutAndNoiseMayNot) {
    struct Case {
        const char* name;
        std::string trickle;
        std::size_t block;  // bytes a receive brings
        char state;
        std::uint32_t error;
    };
    const std::string longReply = "(0" + std::string(600, '1') + ")";
    const Case cases[] = {
        {"a reply in blocks", longReply, 64, '0', 0},
        {"a reply a byte at a time", longReply, 1, '{', 16007},
        {"noise before a reply", std::string(40, 'x') + "(0)", 1, '{', 16007},
    };
    for (const auto& c : cases) {
        errorState().clear();
        // Each case on a link of its own: a failed one leaves it in doubt.
        monitor().context.protocol.setLink(&link);
        link.setTimeOut(5);  // each look at the test clock is a second
        for (std::size_t at = 0; at < c.trickle.size(); at += c.block) link.send(c.trickle.substr(at, c.block));
        in3_send_command(code::kGo);
        in3_send_action();
        ASSERT_EQ(in3_receive_state(), c.state) << c.name << ": " << error();
        EXPECT_EQ(error(), c.error) << c.name;
        if (c.state == '0') EXPECT_EQ(in3_receive_hex(8), 0x11111111u) << c.name;
    }
}

TEST_F(TextFrame, NoiseBeforeTheFrameIsSkippedOnlyUpToItsLimit) {
    link.setTimeOut(1000);
    struct Case {
        std::size_t noise;
        char state;
        std::uint32_t error;
    };
    for (const Case c : {Case{kMaxSkippedBeforeOpen - 1, '0', 0}, Case{kMaxSkippedBeforeOpen, '{', 16007}}) {
        errorState().clear();
        link.send(std::string(c.noise, '\0') + "(0)");
        in3_send_command(code::kGo);
        in3_send_action();
        EXPECT_EQ(in3_receive_state(), c.state) << c.noise;
        EXPECT_EQ(error(), c.error) << c.noise;
    }
}

// Gives its text out again and again, as a peer that never stops.
class EndlessSource final : public CharSource {
public:
    explicit EndlessSource(std::string text) : text_(std::move(text)) {}
    std::optional<char> next() override {
        ++taken;
        return text_[position_++ % text_.size()];
    }
    std::size_t taken = 0;

private:
    std::string text_;
    std::size_t position_ = 0;
};

TEST(ReplyFrameReader, AnEndlessStreamEndsAfterABoundedRead) {
    struct Case {
        std::string stream;
        ReplyRead outcome;
        std::size_t taken;
    };
    const Case cases[] = {
        {"z", ReplyRead::NoOpenMark, kMaxSkippedBeforeOpen},
        {std::string(1, '\0'), ReplyRead::NoOpenMark, kMaxSkippedBeforeOpen},
        // Opened and never closed: taken as far as the buffer holds.
        {"(0000", ReplyRead::Complete, ReplyBuffer::kSize + 1},
    };
    for (const auto& c : cases) {
        EndlessSource source(c.stream);
        ReplyBuffer reply;
        EXPECT_EQ(readReplyFrame(source, reply), c.outcome) << c.stream;
        EXPECT_EQ(source.taken, c.taken) << c.stream;
    }
}

}  // namespace
}  // namespace qel::core::monitor::test
