/*
 * Checks that aliases and macros survive a trip through the ini file, and which entries are
 * dropped at load. A test either writes the file by hand and loads it, or fills the tables, saves
 * them and loads them back. Saving also empties the tables in memory, so what a later load finds
 * comes from the file.
 */
#include "command_fixture.h"

#include "targetgui/api/cmd.h"
#include "targetgui/command/command_language.h"
#include "targetgui/command/core_functions.h"

#include <fstream>
#include <sstream>

namespace qel::test {
namespace {

using targetgui::commandLanguage;

class SettingsTest : public CommandTest {
protected:
    // Reads the file afresh at each call, so the texts before and after a save can be compared.
    std::string iniText() const {
        std::ifstream in(ini_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::vector<std::string> macroNames() {
        std::vector<std::string> names;
        for (const auto& m : commandLanguage().macros().entries()) names.push_back(m.name + "=" + m.value);
        return names;
    }
};

TEST_F(SettingsTest, MacroEntriesOutsideTheMacroRuleAreSkippedAtLoad) {
    std::ofstream(ini_) << "[ALIAS]\n"
                           "alias000=zz radix\n"
                           "alias001=Up2 cd\n"
                           "[MACRO]\n"
                           "macro000=good good\n"
                           "macro001=evil ../../etc/evil\n"
                           "macro002=radix radix\n"
                           "macro003=abs /tmp/abs\n"
                           "macro004=if if\n"
                           "macro005=two other_module\n"
                           "macro006=dots a.b\n";
    commandLanguage().loadTables();
    EXPECT_EQ(error(), 0u);
    ASSERT_EQ(commandLanguage().aliases().size(), 2u);
    // Aliases keep the case the file gives them.
    EXPECT_NE(commandLanguage().aliases().find("Up2"), nullptr);
    // The entries named radix or if are dropped, and so are those whose value holds a slash or a
    // dot. An entry after a dropped one still loads, as "two" shows.
    EXPECT_EQ(macroNames(), (std::vector<std::string>{"good=good", "two=other_module"}));
}

TEST_F(SettingsTest, SavedTablesLoadBackTheSame) {
    ASSERT_EQ(run("alias rx, radix"), 1);
    ASSERT_EQ(run("alias cdir, cd"), 1);
    ASSERT_EQ(commandLanguage().addMacro("m1", "m1"), 1);
    ASSERT_EQ(commandLanguage().addMacro("m2", "module_two"), 1);
    ASSERT_EQ(CMD_SaveAlias(), 1);
    EXPECT_EQ(commandLanguage().aliases().size(), 0u);
    EXPECT_EQ(commandLanguage().macros().size(), 0u);
    const std::string saved = iniText();
    EXPECT_NE(saved.find("alias000=rx radix"), std::string::npos) << saved;
    EXPECT_NE(saved.find("alias001=cdir cd"), std::string::npos) << saved;
    EXPECT_NE(saved.find("macro001=m2 module_two"), std::string::npos) << saved;

    commandLanguage().loadTables();
    EXPECT_EQ(commandLanguage().aliases().size(), 2u);
    EXPECT_EQ(macroNames(), (std::vector<std::string>{"m1=m1", "m2=module_two"}));
    // A loaded alias must also work: rx answers as radix does.
    ASSERT_EQ(run("rx"), 1);
    EXPECT_EQ(takeOutput(), "RADIX:  16\n");
}

TEST_F(SettingsTest, EmptyTablesEmptyTheSections) {
    std::ofstream(ini_) << "[ALIAS]\nalias000=zz radix\n[MACRO]\nmacro000=mm mm\n";
    // The entries written by hand were not loaded, so saving the empty tables has to remove them
    // from the file.
    ASSERT_EQ(CMD_SaveAlias(), 1);
    commandLanguage().loadTables();
    EXPECT_EQ(commandLanguage().aliases().size(), 0u);
    EXPECT_EQ(commandLanguage().macros().size(), 0u);
}

TEST_F(SettingsTest, AliasLoadStopsAtTheFirstRefusedEntry) {
    std::ofstream(ini_) << "[ALIAS]\nalias000=a1 radix\nalias001=a2 nosuch\nalias002=a3 cd\n";
    commandLanguage().loadTables();
    EXPECT_EQ(error(), 0u);
    // a2 names nosuch and is refused; a3 after it is not loaded, though cd is a command. Macros
    // differ: there a bad entry is skipped and the load goes on.
    EXPECT_EQ(commandLanguage().aliases().size(), 1u);
}

TEST_F(SettingsTest, SavingAfterAFailedStartWritesNothing) {
    ASSERT_EQ(run("alias rx, radix"), 1);
    const std::string before = iniText();
    // With this function missing the save has to fail before it touches the file.
    targetgui::core().ENV_Write_ALIAS = nullptr;
    EXPECT_EQ(CMD_SaveAlias(), 0);
    EXPECT_EQ(iniText(), before);
    // Binds the function again, since the table is shared with later tests. The checks above use
    // EXPECT, so this line is reached even if they fail.
    bindCoreFunctions();
}

}  // namespace
}  // namespace qel::test
