/*
 * Checks how a command line is cut into a lowered command word and its arguments. A table row goes
 * through a helper that runs the splitter and copies what it found, a null argument becoming an
 * empty optional, so that rows compare by value. Two further tests cover the limit on arguments
 * and quotes cut by a line feed.
 */
#include "targetgui/command/line_splitter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qel::targetgui {
namespace {

using Entries = std::vector<std::optional<std::string>>;

struct SplitCase {
    const char* name;
    std::string line;
    bool splits;
    Entries entries;  // when it splits
};

// "print" and its alias "p" take the rest of the line whole.
bool wholeRest(std::string_view word) { return word == "print" || word == "p"; }

// Takes the line by value because the splitter gets a writable pointer to its characters. The
// entries are copied into strings before this copy of the line goes out of scope.
std::optional<Entries> split(std::string line) {
    Arguments args;
    if (!splitLine(line.data(), args, wholeRest)) return std::nullopt;
    Entries entries;
    for (const char* entry : args.argv) {
        // Null and empty stay apart: "db , 200" gives nullopt in the middle, while "print" alone
        // gives an empty string.
        entries.push_back(entry ? std::optional<std::string>(entry) : std::nullopt);
    }
    return entries;
}

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, SplitsAsTheLanguageReadsIt) {
    const SplitCase& c = GetParam();
    const auto entries = split(c.line);
    ASSERT_EQ(entries.has_value(), c.splits);
    if (c.splits) {
        EXPECT_EQ(*entries, c.entries);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SplitTest,
    ::testing::Values(
        SplitCase{"CapitalWordLowered", "DB 100", true, {"db", "100"}},
        SplitCase{"TabEndsTheWord", "db\t100", true, {"db", "100"}},
        SplitCase{"BlanksTrimmed", "  db   1 ,  2\t", true, {"db", "1", "2"}},
        SplitCase{"LineFeedEndsTheLine", "db 100\nextra", true, {"db", "100"}},
        SplitCase{"WordAlone", "status", true, {"status"}},
        SplitCase{"WordThenLineFeed", "status\n", true, {"status"}},
        SplitCase{"CommaGluedToWord", "db,100", false, {}},
        SplitCase{"TrailingComma", "db 100,", false, {}},
        SplitCase{"BlankLastArgument", "db 100,  ", false, {}},
        SplitCase{"NullMiddleArgument", "db , 200", true, {"db", std::nullopt, "200"}},
        SplitCase{"QuotedCommaKept", "echo \"a, b\"", true, {"echo", "\"a, b\""}},
        SplitCase{"OddQuotes", "echo \"a, b", false, {}},
        SplitCase{"PrintTakesTheRest", "print a[1], f(2, 3)", true, {"print", "a[1], f(2, 3)"}},
        SplitCase{"PrintRestUntrimmed", "print x,  ", true, {"print", "x,  "}},
        SplitCase{"PrintAlone", "print", true, {"print", ""}},
        SplitCase{"AliasOfPrint", "P x,y", true, {"p", "x,y"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SplitLimits, AtMostMaxArgumentsArguments) {
    std::string line = "db 1";
    // One argument is already there, so the loop adds kMaxArguments - 1 more. The size checked
    // below counts the command word too.
    for (std::size_t i = 1; i < kMaxArguments; ++i) line += ",1";
    const auto most = split(line);
    ASSERT_TRUE(most.has_value());
    EXPECT_EQ(most->size(), kMaxArguments + 1);
    EXPECT_FALSE(split(line + ",1").has_value());
}

// The line ends at the line feed, so only the opening quote counts and the split is refused.
TEST(SplitLimits, QuotesSpanningALineFeedAreOdd) {
    EXPECT_FALSE(split("echo \"a\nb\"").has_value());
}

}  // namespace
}  // namespace qel::targetgui
