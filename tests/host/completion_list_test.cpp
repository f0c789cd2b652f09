/*
 * Checks that a completion list filters names by typed text while keeping the data attached to
 * each name in step. The names and their data are parallel lists joined by index, and
 * buildMatches() refills both the caller's names and the matched data.
 */
#include "host/frame/controls/completion_list.h"

#include <gtest/gtest.h>

namespace {

using qel::host::CompletionList;

TEST(CompletionList, MatchedDataFollowsTheSetInUse) {
    CompletionList list;
    list.full = {"main.c", "util.c", "main.h"};
    list.dataB = {7, 8, 9};
    list.useB = true;
    std::vector<std::string> matches;
    // "main" picks indexes 0 and 2 of the names, so the data at those places, 7 and 9, comes
    // along.
    EXPECT_EQ(list.buildMatches("main", matches, false), 2);
    EXPECT_EQ(matches, (std::vector<std::string>{"main.c", "main.h"}));
    EXPECT_EQ(list.matchedB(), (std::vector<std::uint32_t>{7, 9}));
    EXPECT_TRUE(list.matchedA().empty());
    EXPECT_EQ(list.matchData(1), 9u);
    // With true as the last argument the search stops at one match, main.c with data 7.
    EXPECT_EQ(list.buildMatches("main", matches, true), 1);
    EXPECT_EQ(list.matchedB(), (std::vector<std::uint32_t>{7}));
    // A list shorter in data than in names gives 0 for the missing values.
    list.dataB = {7};
    // "util" matches index 1, but the data now holds only index 0.
    list.buildMatches("util", matches, false);
    EXPECT_EQ(list.matchedB(), (std::vector<std::uint32_t>{0}));
}

TEST(CompletionList, EnumerationAndShortening) {
    CompletionList list;
    list.full = {"a", "b"};
    std::string entry = "x";
    list.rewind();
    EXPECT_EQ(list.next(entry), 1);
    EXPECT_EQ(entry, "a");
    EXPECT_EQ(list.next(entry), 1);
    EXPECT_EQ(list.next(entry), 0);
    // Running off the end also empties the caller's string, so the last name "b" does not linger.
    EXPECT_EQ(entry, "");
    list.lastText = "abc";
    EXPECT_TRUE(list.isShortening("ab"));
    EXPECT_TRUE(list.isShortening("abc"));
    EXPECT_FALSE(list.isShortening("abcd"));
    EXPECT_FALSE(list.isShortening("abd"));
    EXPECT_FALSE(CompletionList::isMatch("abc", "ab"));
}

}  // namespace
