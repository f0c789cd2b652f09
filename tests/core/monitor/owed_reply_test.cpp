// What a reply counted owed takes as its own and where it sees that what
// comes is not it: a text reply ends at its ")", a dump's reply at the ")"
// after its data, counted after undoing their escapes, and its checksum.
#include "core/target/monitor/link/owed_reply.h"
#include "monitor_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace qel::core::monitor::test {
namespace {

// (The unit build has a fixture of the same name.)
using Owed = ::qel::core::monitor::OwedReply;

struct Case {
    const char* name;
    ReplyShape shape;
    std::string bytes;
    Owed::Step last;  // what the last byte gives; every byte before it gives More
};

std::string dumpOf(const std::string& data) {
    const std::string travelled = escaped(data);
    return "(0" + travelled + checksumDigits(travelled, 2) + ")";
}

TEST(OwedReplyTest, TakesItsOwnReplyToItsEndAndNothingThatIsNotIt) {
    using Step = Owed::Step;
    const ReplyShape dump4 = replyShapeOf("410000000004");
    const ReplyShape dump4Checked = replyShapeOf("4100000000004");
    ASSERT_TRUE(dump4Checked.checked);
    const Case cases[] = {
        {"a text reply, noise before it", ReplyShape::text(), "x)(0ABC)", Step::Ended},
        {"a text reply broken by the next one's opening", ReplyShape::text(), "(0AB(", Step::Misfit},
        {"a control byte in a text reply", ReplyShape::text(), std::string("(0A\x01", 4), Step::Misfit},
        {"a byte past ASCII in a text reply", ReplyShape::text(), "(0A\xC3", Step::Misfit},
        {"a refusal", ReplyShape::text(), "(0A!", Step::Refused},
        {"a dump of escaped bytes", dump4Checked, dumpOf("\x21\x1B\x11\x13"), Step::Ended},
        {"a dump of frame marks", dump4Checked, dumpOf("(()("), Step::Ended},
        {"a dump one byte short", dump4Checked, dumpOf("ab)"), Step::Misfit},
        {"a dump with a wrong checksum", dump4Checked, "(0abcd00", Step::Misfit},
        {"a dump with a checksum that is no number", dump4Checked, "(0abcdG0", Step::Misfit},
        {"a dump longer than counted", dump4Checked, "(0abcdef", Step::Misfit},
        {"a dump refused by its state", dump4Checked, "(4)", Step::Ended},
        {"a dump whose state is a frame mark", dump4Checked, "((", Step::Misfit},
        {"a dump of unknown length", ReplyShape::binaryOf(std::nullopt), "(0)))(", Step::More},
        {"a dump counted without a checksum", ReplyShape::binaryOf(3), "(0\x1B" "aZZ)", Step::Ended},
    };
    (void)dump4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owed reply(c.shape);
        for (std::size_t i = 0; i + 1 < c.bytes.size(); ++i)
            ASSERT_EQ(reply.take(c.bytes[i]), Step::More) << "at byte " << i;
        EXPECT_EQ(reply.take(c.bytes.back()), c.last);
    }
}

// However it is fed, an owed reply ends within its most length.
TEST(OwedReplyTest, ItsMostLengthCoversTheLongestReplyAndNoMore) {
    const ReplyShape dump = replyShapeOf("410000000FFFF");
    Owed reply(dump);
    // Every data byte escaped: the longest a monitor sends for it.
    const std::string longest = dumpOf(std::string(0xFFFF, '\x21'));
    std::size_t taken = 0;
    for (const char c : longest) {
        ++taken;
        if (reply.take(c) != Owed::Step::More) break;
    }
    EXPECT_EQ(taken, longest.size());
    EXPECT_GE(reply.maxLength(), longest.size());
    EXPECT_LT(reply.maxLength(), 4 * longest.size());
    EXPECT_LT(Owed(ReplyShape::text()).maxLength(), std::size_t(1) << 20);
}

}  // namespace
}  // namespace qel::core::monitor::test
