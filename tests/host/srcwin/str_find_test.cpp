/*
 * Runs a table of texts, patterns and flags through one CStrFind and checks the answer, the start
 * and the length for each row. The rows fix the matching order: the leftmost start wins, and a
 * star before a literal stops at the first fit, so "*o" in "hello world" is 0 and 5. A star with
 * nothing after it but "?" runs to the end of the text, so "a*?" in "xaby" has length 3, not 2.
 */
#include "host/srcwin/str_find.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* text;
    const char* pattern;
    std::int32_t flags;
    std::int32_t start;  // -1: no match
    // Zero does not mean failure by itself: "*" in an empty text matches at 0 with length 0, and
    // only the start tells that from no match.
    std::int32_t length;
};

TEST(StrFind, FindsTheLeftmostShortestMatch) {
    constexpr std::int32_t W = CStrFind::kWildcards;
    constexpr std::int32_t F = CStrFind::kFoldCase;
    const Case cases[] = {
        {"hello world", "lo w", 0, 3, 4},
        {"hello world", "WORLD", 0, -1, 0},
        {"hello world", "WORLD", F, 6, 5},
        {"hello world", "", 0, -1, 0},
        {"hello world", "", W, -1, 0},
        {"hello world", "w*d", W, 6, 5},
        {"hello world", "w?r", W, 6, 3},
        {"hello world", "*o", W, 0, 5},
        {"hello world", "o*", W, 4, 7},
        {"hello world", "*", W, 0, 11},
        {"hello world", "?", W, 0, 1},
        {"", "*", W, 0, 0},
        {"", "?", W, -1, 0},
        // A mismatch after a star returns to it, so no match is missed.
        {"hello", "he*lo", W, 0, 5},
        {"helxlo", "he*lo", W, 0, 6},
        {"aaab", "a*ab", W, 0, 4},
        {"a*c", "a\\*c", W, 0, 3},
        {"abc", "a\\*c", W, -1, 0},
        {"abc", "a\\bc", W, 0, 3},
        {"abc", "ab\\", W, 0, 2},
        {"ab", "ab?", W, -1, 0},
        {"ab", "a*?", W, 0, 2},
        {"a", "a*?", W, -1, 0},
        {"xaby", "a*?", W, 1, 3},
        {"x?y", "\\?", W, 1, 1},
        {"HeLLo", "h*L?", W | F, 0, 4},
        {"HeLLo", "h*l?", W, -1, 0},
        // Without wildcards the pattern's characters stand for themselves.
        {"a*b", "a*b", 0, 0, 3},
        {"ab a*b", "a*b", 0, 3, 3},
        {"abc abd", "a*d", W, 0, 7},
        {"axbxcd", "a*b*d", W, 0, 6},
        {"axbxc", "a*b*d", W, -1, 0},
    };
    const CStrFind finder;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.pattern + "' in '" + c.text + "' flags " +
                     std::to_string(c.flags));
        // No row expects 99, so a row passes only if FindString writes both results, also when
        // nothing matches.
        std::int32_t start = 99, length = 99;
        EXPECT_EQ(finder.FindString(c.text, c.pattern, c.flags, &start, &length),
                  c.start >= 0 ? 1 : 0);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(length, c.length);
    }
    // Both result pointers may be null when the caller wants only the yes or no.
    EXPECT_EQ(finder.FindString("abc", "b", 0, nullptr, nullptr), 1);
}

}  // namespace
