/*
 * Checks the help command against the two tables behind it: the command rows and the help rows,
 * which carry Japanese and English texts. One test compares the tables directly; the others run
 * help lines and read the output. The language is chosen by replacing core().ENV_Get_LANG with a
 * small function, so results do not depend on the machine's own setting. Expected Japanese texts
 * are compared byte for byte, so a change to the stored wording must be repeated here.
 */
#include "command_fixture.h"

#include "targetgui/command/command_language.h"
#include "targetgui/command/core_functions.h"
#include "targetgui/command/help_table_rows.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

namespace qel::test {
namespace {

using targetgui::core;
using targetgui::kCommandRows;
using targetgui::kHelpRows;

std::int32_t japanese() { return 0; }
std::int32_t english() { return 1; }

std::string lowered(std::string_view text) {
    std::string out(text);
    // The cast matters because std::tolower is undefined for negative values other than EOF, which
    // a plain char can hold for non-ASCII bytes.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A final newline adds no empty entry, so the size equals the number of printed lines; blank lines
// in between are kept.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class HelpTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        core().ENV_Get_LANG = japanese;
    }
};

TEST(HelpTable, EveryRowNamesACommandAndItsAbbreviation) {
    std::vector<std::string> withHelp;
    for (const auto& row : kHelpRows) {
        const auto command = std::find_if(kCommandRows.begin(), kCommandRows.end(), [&](const auto& c) {
            return c.name == lowered(row.displayName);
        });
        ASSERT_NE(command, kCommandRows.end()) << row.displayName;
        EXPECT_EQ(lowered(row.abbreviation), command->abbreviation) << row.displayName;
        // The display name shows the abbreviation's letters in capitals.
        if (row.abbreviation.empty()) {
            // With no abbreviation there is nothing to mark, so the name must be all capitals, as
            // in ALIAS.
            EXPECT_TRUE(std::none_of(row.displayName.begin(), row.displayName.end(),
                                     [](char c) { return std::islower(static_cast<unsigned char>(c)); }))
                << row.displayName;
        }
        EXPECT_EQ(row.summary.substr(0, 1), "\t") << row.displayName;
        EXPECT_EQ(row.englishSummary.substr(0, 1), "\t") << row.displayName;
        EXPECT_FALSE(row.englishSyntax.empty()) << row.displayName;
        withHelp.push_back(std::string(command->name));
    }
    // Sorting puts equal names side by side, which lets adjacent_find detect a command with two
    // help rows.
    std::sort(withHelp.begin(), withHelp.end());
    EXPECT_EQ(std::adjacent_find(withHelp.begin(), withHelp.end()), withHelp.end());
    // Exactly 22 commands have no help row. Adding a command without help, or help for one of
    // those, means changing this number.
    EXPECT_EQ(withHelp.size() + 22, kCommandRows.size());
}

TEST_F(HelpTest, ListHasTwoLabelsALineThenAliasesThreeALine) {
    for (const char* alias : {"a4", "a2", "a1", "a3"}) {
        ASSERT_EQ(run(std::string("alias ") + alias + ", radix"), 1);
    }
    ASSERT_EQ(run("help"), 1);
    const auto out = lines(takeOutput());
    ASSERT_EQ(out.size(), 39u + 2u);
    for (std::size_t i = 0; i < 39; ++i) {
        EXPECT_GE(out[i].size(), 82u) << out[i];
    }
    // A label fills 40 columns plus a space: 5 + 35 for ALIAS and 12 + 28 for "Assemble (A)". Two
    // of them make the 82 checked above.
    EXPECT_EQ(out[0].substr(0, 41), std::string("ALIAS") + std::string(35, ' ') + " ");
    EXPECT_EQ(out[0].substr(41), "Assemble (A)" + std::string(28, ' ') + " ");
    const std::string pad(26 - 2, ' ');
    // Aliases come out sorted, not in the order they were defined, each in 26 columns plus a
    // space.
    EXPECT_EQ(out[39], "a1" + pad + " a2" + pad + " a3" + pad + " ");
    EXPECT_EQ(out[40], "a4" + pad + " ");
}

TEST_F(HelpTest, RowByNameAbbreviationOrAlias) {
    ASSERT_EQ(run("alias showsym, symbol"), 1);
    ASSERT_EQ(run("help sym"), 1);
    const std::string row = takeOutput();
    // The length is taken from the literal itself because substr counts bytes, and the Japanese
    // characters take several each.
    EXPECT_EQ(row.substr(0, std::string("[入力書式]\n\tSYMbol\t[").size()), "[入力書式]\n\tSYMbol\t[");
    EXPECT_NE(row.find("\n[概要]\n\tアセンブラシンボル"), std::string::npos);
    for (const char* word : {"SYM", "SYMbol", "symbol", "showsym"}) {
        ASSERT_EQ(run(std::string("help ") + word), 1) << word;
        EXPECT_EQ(takeOutput(), row) << word;
    }
}

TEST_F(HelpTest, SummaryOfDumpByteAsStored) {
    ASSERT_EQ(run("help db"), 1);
    EXPECT_EQ(takeOutput(),
              "[入力書式]\n\tDumpByte [ 開始アドレス [ , 終了アドレス ] ]\n"
              "[概要]\n\tメモリを1バイト単位ごとに参照する。\n"
              "\t・引数なし: 前回参照した続きのアドレスから128バイト分を参照。\n"
              "\t・引数1つ : 開始アドレスから128バイト分を参照。\n"
              "\t・引数2つ : 開始アドレスから終了アドレスまでを参照。\n");
}

TEST_F(HelpTest, CommandsWithoutHelpAndUnknownWords) {
    ASSERT_EQ(run("alias dd1, dumpbyte"), 1);
    // DD1 fails although dd1 is defined: aliases are matched by case, while command names and
    // abbreviations are not.
    for (const char* word : {"label", "macro", "_settimeout", "nosuch", "DD1"}) {
        clearError();
        EXPECT_EQ(run(std::string("help ") + word), 0) << word;
        EXPECT_EQ(error(), 2601u) << word;
    }
    EXPECT_EQ(run("help dd1"), 1);
    EXPECT_NE(takeOutput().find("DumpByte"), std::string::npos);
    EXPECT_EQ(run("help a,b"), 0);
    EXPECT_EQ(error(), 2600u);
}

TEST_F(HelpTest, EnglishSystemGetsEnglishTexts) {
    // Replacing the function after set-up is enough, since the language is asked for when help
    // runs.
    core().ENV_Get_LANG = english;
    ASSERT_EQ(run("help go"), 1);
    EXPECT_EQ(takeOutput(),
              "[Syntax]\n\tGo [ start address ]\n"
              "[Summary]\n\tRuns the target program.\n"
              "\tNo argument: from the address in the program counter.\n"
              "\tOne argument: from the start address.\n");
    ASSERT_EQ(run("help"), 1);
    // No aliases are defined here, so only the 39 lines of command labels remain.
    EXPECT_EQ(lines(takeOutput()).size(), 39u);
}

}  // namespace
}  // namespace qel::test
