// A command whose exchange broke off leaves the link out of step; the next
// command brings it back in step with a "!" before its own frame goes, and
// takes as its reply nothing of what came before the monitor's "!" answer.
#include "core/target/monitor/monitor_command_codes.h"
#include "monitor_fixture.h"

namespace qel::core::monitor::test {
namespace {

using LinkStep = MonitorTest;

constexpr std::int32_t kCount = 8;

// A dump reply of kCount bytes of `fill`; 0x28 and 0x29 travel unescaped, so
// the late reply holds frame marks of its own.
std::string dumpReply(char fill) {
    const std::string travelled = escaped(std::string(kCount, fill));
    return "(0" + travelled + checksumDigits(travelled, 2) + ")";
}

char dump(std::vector<std::uint8_t>& bytes) {
    bytes.assign(kCount, 0);
    return in3_DUMP(0x300000, '0', kCount, bytes.data());
}

const std::string kDumpFrame = "(41300000" "0" "0008)";

struct LateArrival {
    const char* name;
    std::vector<std::string> blocks;  // what the link brings for the next read
};

TEST_F(LinkStep, ALateReplyIsNeverTakenAsTheNextCommands) {
    const std::string late = dumpReply('(');
    const LateArrival cases[] = {
        {"late reply, answer and reply apart", {late, "!", dumpReply(')')}},
        {"all in one block", {late + "!" + dumpReply(')')}},
        {"late reply cut across blocks", {late.substr(0, 5), late.substr(5) + "!", dumpReply(')')}},
        // The monitor never answered the broken command, but answers the "!".
        {"no late reply at all", {"!", dumpReply(')')}},
    };
    for (const LateArrival& c : cases) {
        SCOPED_TRACE(c.name);
        link.sent.clear();
        std::vector<std::uint8_t> bytes;
        // Nothing comes within the time-out.
        EXPECT_EQ(dump(bytes), '{');
        EXPECT_EQ(error(), kErrTimeOut);
        for (const auto& block : c.blocks) link.reply(block);
        ASSERT_EQ(dump(bytes), '0') << error();
        EXPECT_EQ(bytes, std::vector<std::uint8_t>(kCount, ')'));
        EXPECT_EQ(link.sent, (std::vector<std::string>{kDumpFrame, "!", kDumpFrame}));
        // In step again: the next command goes at once.
        link.sent.clear();
        link.reply(dumpReply('*'));
        ASSERT_EQ(dump(bytes), '0') << error();
        EXPECT_EQ(bytes, std::vector<std::uint8_t>(kCount, '*'));
        EXPECT_EQ(link.sent, (std::vector<std::string>{kDumpFrame}));
    }
}

// A target still silent at the next command fails that command with the
// time-out, as the first; once it answers, its late answer to that "!"
// comes after the next one's and is dropped in front of the reply.
TEST_F(LinkStep, ASynchronisationNotAnsweredInTimeFailsItsCommand) {
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(dump(bytes), '{');
    EXPECT_EQ(dump(bytes), '{');
    EXPECT_EQ(error(), kErrTimeOut);
    EXPECT_EQ(link.sent, (std::vector<std::string>{kDumpFrame, "!"}));

    link.sent.clear();
    link.reply(dumpReply('('));
    link.reply("!");
    link.reply("!");
    link.reply(dumpReply(')'));
    ASSERT_EQ(dump(bytes), '0') << error();
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(kCount, ')'));
    EXPECT_EQ(link.sent, (std::vector<std::string>{"!", kDumpFrame}));
}

// A reply that breaks its frame leaves the rest of it on the link, and a send
// that fails may have gone in part: both are followed by a synchronisation.
TEST_F(LinkStep, ABrokenFrameOrAFailedSendIsFollowedByASynchronisation) {
    std::vector<std::uint8_t> bytes;
    link.reply(")");
    EXPECT_EQ(dump(bytes), '{');
    EXPECT_EQ(error(), 16315u);
    link.reply("(0))");
    link.reply("!" + dumpReply('+'));
    ASSERT_EQ(dump(bytes), '0') << error();
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(kCount, '+'));

    link.sent.clear();
    link.failSends = true;
    EXPECT_EQ(dump(bytes), '{');
    EXPECT_EQ(error(), 16013u) << "a command that did not go waits for no reply";
    link.failSends = false;
    link.reply("!" + dumpReply('-'));
    ASSERT_EQ(dump(bytes), '0') << error();
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(kCount, '-'));
    EXPECT_EQ(link.sent, (std::vector<std::string>{"!", kDumpFrame}));
}

}  // namespace
}  // namespace qel::core::monitor::test
