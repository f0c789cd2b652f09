#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/debuginfo/cv_scope_name_table.h"

namespace {

// Names are added in rounds with look-ups between them, so that the table
// answers with few, with many and with no names still waiting to be sorted
// in; every answer must be the one an ordered multimap of the same adds gives.
class ScopeNameOrder : public testing::TestWithParam<int> {};

TEST_P(ScopeNameOrder, AnswersAsAnOrderedMapOfTheSameAddsWould) {
    const int perRound = GetParam();
    std::vector<std::string> texts;
    for (int i = 0; i < 400; ++i) texts.push_back("n" + std::to_string((i * 37) % 90));  // many equal names
    CVScopeNameTableImpl table;
    std::multimap<std::string, std::uint32_t> expected;
    std::uint32_t id = 0;
    for (const std::string& text : texts) {
        table.AddTypeName(text.c_str(), ++id);
        table.AddFunctionName(text.c_str(), id);
        expected.emplace(text, id);
        if (perRound && id % perRound == 0) {
            const std::string probe = "n" + std::to_string(id % 90);
            const auto first = expected.find(probe);
            EXPECT_EQ(table.FindTypeId(probe.c_str()), first == expected.end() ? 0u : first->second) << probe;
        }
    }
    std::vector<std::uint32_t> walked;
    for (std::uint32_t at = table.FirstTypeId(); at; at = table.NextTypeId()) walked.push_back(at);
    std::vector<std::uint32_t> inOrder;
    for (const auto& [name, value] : expected) inOrder.push_back(value);
    EXPECT_EQ(walked, inOrder);

    const auto [from, to] = expected.equal_range("n7");
    std::vector<std::uint32_t> equals;
    for (std::uint32_t at = table.FindFirstFunctionId("n7"); at; at = table.FindNextFunctionId()) equals.push_back(at);
    std::vector<std::uint32_t> expectedEquals;
    for (auto it = from; it != to; ++it) expectedEquals.push_back(it->second);
    EXPECT_EQ(equals, expectedEquals);
    EXPECT_EQ(table.FindFirstFunctionId("n"), 0u);  // a prefix is another name
    EXPECT_EQ(table.FindTypeId("zz"), 0u);
}

// 0: no look-up until the end; 1: after every add; 17: just past the names a
// look-up reads one by one.
INSTANTIATE_TEST_SUITE_P(LookUpsBetweenAdds, ScopeNameOrder, testing::Values(0, 1, 5, 16, 17, 150));

TEST(ScopeNameMap, TheMapHandedOutStaysAndShowsLaterNames) {
    CVScopeNameTableImpl table;
    EXPECT_TRUE(table.GetVariableNames()->empty());
    table.AddVariableName("b", 2);
    table.AddVariableName("a", 1);
    const CVNameIdMap* names = table.GetVariableNames();
    ASSERT_EQ(names->size(), 2u);
    EXPECT_STREQ(names->begin()->first, "a");
    table.AddVariableName("a", 3);
    table.AddVariableName(nullptr, 4);  // the empty name sorts first
    EXPECT_EQ(table.GetVariableNames(), names);
    std::vector<std::pair<std::string, std::uint32_t>> seen;
    for (const auto& [name, value] : *names) seen.emplace_back(name, value);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::uint32_t>>{{"", 4}, {"a", 1}, {"a", 3}, {"b", 2}}));
    EXPECT_EQ(table.FindVariableId(""), 4u);
}

// Names added in rounds of a given length, each round walked in full: a
// round already in order, in reverse, of equal names, or in order but below
// the names before it is put in order with equal names kept as added.
struct AddPattern {
    const char* what;
    std::string (*nameAt)(int i);
};

class ScopeNameRounds : public testing::TestWithParam<std::tuple<AddPattern, int>> {};

TEST_P(ScopeNameRounds, EveryWalkIsTheOrderOfAnOrderedMap) {
    const auto& [pattern, perRound] = GetParam();
    // The table keeps the caller's texts, as a unit's string arena would.
    std::vector<std::string> names;
    for (int i = 1; i <= 200; ++i) names.push_back(pattern.nameAt(i));
    CVScopeNameTableImpl table;
    std::multimap<std::string, std::uint32_t> expected;
    for (std::uint32_t id = 1; id <= 200; ++id) {
        const std::string& name = names[id - 1];
        table.AddTypeName(name.c_str(), id);
        expected.emplace(name, id);
        if (id % std::uint32_t(perRound) != 0 && id != 200) continue;
        std::vector<std::uint32_t> walked, inOrder;
        for (std::uint32_t at = table.FirstTypeId(); at; at = table.NextTypeId()) walked.push_back(at);
        for (const auto& [text, value] : expected) inOrder.push_back(value);
        ASSERT_EQ(walked, inOrder) << pattern.what << ", after id " << id;
    }
}

char digit(int i) { return char('0' + i % 10); }

const AddPattern kPatterns[] = {
    {"ascending", [](int i) { return std::string("a") + digit(i / 100) + digit(i / 10) + digit(i); }},
    {"descending", [](int i) { return std::string("a") + digit((999 - i) / 100) + digit((999 - i) / 10) + digit(999 - i); }},
    {"all equal", [](int) { return std::string("same"); }},
    {"pairs of equals", [](int i) { return std::string("p") + digit(i / 20) + digit(i / 2); }},
    {"rounds of three, each below the last", [](int i) { return std::string("r") + digit(9 - i / 3 % 10) + digit(i % 3); }},
};

// 3: short rounds; 16 and 17: about the longest round put in order one by
// one; 50: longer rounds.
INSTANTIATE_TEST_SUITE_P(Patterns, ScopeNameRounds,
                         testing::Combine(testing::ValuesIn(kPatterns), testing::Values(3, 16, 17, 50)));

}  // namespace
