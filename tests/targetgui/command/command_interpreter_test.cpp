/*
 * Checks the rules of the command interpreter: how a line is split and how long it may be, how
 * aliases and macros are named, listed, limited and run, and how events change the running flag
 * and the up/down counter. Lines go in through run or the exported CMD_ functions; results are
 * read from the return value, the error number, the console text and the tables of
 * commandLanguage(). That object is shared by the tests, so the fixture resets it before each one.
 */
#include "command_fixture.h"

#include "targetgui/api/cmd.h"
#include "targetgui/command/command_language.h"

#include <dlfcn.h>

#include <fstream>

namespace qel::test {
namespace {

using targetgui::commandLanguage;

class InterpreterTest : public CommandTest {};

TEST_F(InterpreterTest, EmptyLinesSucceedAndTouchNothing) {
    for (const char* line : {"", "   \t ", "\n", "  \n"}) {
        EXPECT_EQ(run(line), 1) << '"' << line << '"';
    }
    EXPECT_EQ(error(), 0u);
    EXPECT_EQ(takeOutput(), "");
}

TEST_F(InterpreterTest, UnknownWordIsWrongCommand) {
    EXPECT_EQ(run("frobnicate 1"), 0);
    EXPECT_EQ(error(), 2601u);
}

TEST_F(InterpreterTest, EveryCommandWordReachesItsHandler) {
    // No row answers "not supported" any more; a word in capitals, or an
    // abbreviation, still resolves to its row.
    for (const auto& row : targetgui::kCommandRows) EXPECT_NE(row.handler, nullptr) << row.name;
    EXPECT_EQ(run("ECHO \"shown\""), 1) << error();
    EXPECT_EQ(run("EXP 10"), 1) << error();
    // EXP reads 10 in the default radix 16 and shows it in hexadecimal with a closing H.
    EXPECT_EQ(takeOutput(), "shown\n10H\n");
}

TEST_F(InterpreterTest, SplitFailureIsSyntaxError) {
    // A comma straight after the command word and a comma with nothing behind it both fail, though
    // radix itself is a valid command.
    EXPECT_EQ(run("radix,16"), 0);
    EXPECT_EQ(error(), 2600u);
    EXPECT_EQ(run("radix 16,"), 0);
    EXPECT_EQ(error(), 2600u);
}

TEST_F(InterpreterTest, LineLengthLimit) {
    // unalias of a name that is not there succeeds: the line ran.
    std::string line = "unalias ";
    // "unalias " takes 8 characters, so the limit minus 8 copies of x make a line of exactly the
    // permitted length; one more x is refused below.
    line += std::string(targetgui::kMaxLineLength - line.size(), 'x');
    ASSERT_EQ(line.size(), targetgui::kMaxLineLength);
    EXPECT_EQ(run(line), 1);
    EXPECT_EQ(run(line + "x"), 0);
    EXPECT_EQ(error(), 2600u);
    // A closing line feed is not part of the line's length.
    EXPECT_EQ(run(line + "\n"), 1);
}

TEST_F(InterpreterTest, ExportsReachTheSameInterpreter) {
    char line[] = "radix";
    // The radix line reaches the console that also collects the output of run, and the counter set
    // through one export is read back through the other.
    EXPECT_EQ(CMD_parse(line), 1);
    EXPECT_EQ(takeOutput(), "RADIX:  16\n");
    EXPECT_EQ(CMD_SetUpDownCtr(3), 3);
    EXPECT_EQ(CMD_GetUpDownCtr(), 3);
}

// ---- aliases -----------------------------------------------------------

TEST_F(InterpreterTest, AliasRunsItsCommandAndListsSorted) {
    EXPECT_EQ(run("alias RX, RADIX"), 1);
    EXPECT_EQ(run("alias base, radix"), 1);
    EXPECT_EQ(run("alias cdir, cd"), 1);
    EXPECT_EQ(run("rx"), 1);
    EXPECT_EQ(takeOutput(), "RADIX:  16\n");
    EXPECT_EQ(run("alias"), 1);
    // Names are kept in lower case, so RX is listed and found as rx. They are padded on the left
    // to 10 columns: six spaces before base, eight before rx.
    EXPECT_EQ(takeOutput(),
              "      base   radix\n"
              "      cdir   cd\n"
              "        rx   radix\n");
    // Re-pointing keeps one entry.
    EXPECT_EQ(run("alias rx, cd"), 1);
    EXPECT_EQ(commandLanguage().aliases().size(), 3u);
    EXPECT_EQ(run("unalias RX"), 1);
    EXPECT_EQ(run("unalias nothere"), 1);
    EXPECT_EQ(commandLanguage().aliases().size(), 2u);
    EXPECT_EQ(run("unaliasall"), 1);
    EXPECT_EQ(commandLanguage().aliases().size(), 0u);
}

// One line that must be refused, with the error it must leave; the macro name test uses the same
// pair.
struct AliasRule {
    const char* line;
    std::uint32_t error;
};

class AliasRuleTest : public CommandTest, public ::testing::WithParamInterface<AliasRule> {};

TEST_P(AliasRuleTest, RefusedWithItsError) {
    EXPECT_EQ(run(GetParam().line), 0);
    EXPECT_EQ(error(), GetParam().error);
    EXPECT_EQ(commandLanguage().aliases().size(), 0u);
}

// Three kinds of refusal: 2609 when the name is already a word of the language, whatever its case;
// 2600 when the name is empty or has a bad character, or the number of arguments is wrong; 2603
// when the command to stand for is unknown.
INSTANTIATE_TEST_SUITE_P(Rules, AliasRuleTest,
                         ::testing::Values(AliasRule{"alias if, radix", 2609},
                                           AliasRule{"alias ENDW, radix", 2609},
                                           AliasRule{"alias radix, cd", 2609},
                                           AliasRule{"alias db, cd", 2609},
                                           AliasRule{"alias a-b, cd", 2600},
                                           AliasRule{"alias x, nosuch", 2603},
                                           AliasRule{"alias x", 2600},
                                           AliasRule{"alias x, cd, 1", 2600},
                                           AliasRule{"alias , cd", 2600},
                                           AliasRule{"unalias", 2600},
                                           AliasRule{"unaliasall x", 2600}));

TEST_F(InterpreterTest, TwoHundredFiftySeventhAliasIsTooMany) {
    for (int i = 0; i < 256; ++i) ASSERT_EQ(run("alias a" + std::to_string(i) + ", cd"), 1) << i;
    EXPECT_EQ(run("alias one_more, cd"), 0);
    EXPECT_EQ(error(), 2602u);
    EXPECT_EQ(commandLanguage().aliases().size(), 256u);
    EXPECT_EQ(commandLanguage().aliases().find("one_more"), nullptr);
    // An existing name may still be re-pointed.
    EXPECT_EQ(run("alias a5, radix"), 1);
}

TEST_F(InterpreterTest, LoadedAliasUnderACommandNameComesFirst) {
    // Only the settings file can make such an alias.
    ASSERT_EQ(commandLanguage().addAlias("radix", "cd"), 1);
    // Here radix runs cd, which without an argument prints the current folder. The alias command
    // refuses this name with 2609, so the entry was made through addAlias.
    EXPECT_EQ(run("radix"), 1);
    EXPECT_EQ(takeOutput(), folder_.string() + "\n");
}

// ---- macros ------------------------------------------------------------

class MacroTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        withMacroEngine(true);
    }
    // The engine's own record of its last call; the count includes the macro's name, so "setbase
    // one, two" gives 3.
    int lastArgc() {
        using Get = int (*)();
        return reinterpret_cast<Get>(::dlsym(macroEngine(), "testEngineLastArgc"))();
    }
    // The engine stays loaded between tests, so this count has to be compared with an earlier
    // reading rather than with a fixed number.
    int exitCalls() {
        using Get = int (*)();
        return reinterpret_cast<Get>(::dlsym(macroEngine(), "testEngineExitCalls"))();
    }
    static void write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file) << text;
    }
};

TEST_F(MacroTest, MacroCommandsNeedTheEngine) {
    withMacroEngine(false);
    for (const char* line : {"macro", "macro foo", "delmacro foo", "delmacroall", "macropath"}) {
        // Clearing before each line keeps the 2610 of the previous line from passing for this one.
        // Even the forms that merely list need the engine.
        clearError();
        EXPECT_EQ(run(line), 0) << line;
        EXPECT_EQ(error(), 2610u) << line;
    }
}

TEST_F(MacroTest, RunsModuleFromCurrentFolderWithItsArguments) {
    write(folder_ / "setbase.p", "radix 8\n");
    // The name is turned to lower case and gets the ending .p, so SetBase finds setbase.p. The
    // radix set inside the macro stays in force after it returns.
    EXPECT_EQ(run("macro SetBase"), 1);
    EXPECT_EQ(run("setbase one, two"), 1);
    EXPECT_EQ(lastArgc(), 3);
    EXPECT_EQ(run("radix"), 1);
    EXPECT_EQ(takeOutput(), "RADIX:  8\n");
}

TEST_F(MacroTest, SearchPathIsTriedSecond) {
    std::filesystem::create_directories(folder_ / "lib");
    write(folder_ / "lib" / "deep.p", "radix 2\n");
    // Registering a macro does not look for its file; a missing file shows when the macro is run,
    // as 2611.
    EXPECT_EQ(run("macro deep"), 1);
    EXPECT_EQ(run("deep"), 0);
    EXPECT_EQ(error(), 2611u);
    EXPECT_EQ(run("macropath " + (folder_ / "lib").string()), 1);
    EXPECT_EQ(run("macropath"), 1);
    EXPECT_EQ(takeOutput(), "MACRO SEARCH PATH:  " + (folder_ / "lib").string() + "\n");
    EXPECT_EQ(run("deep"), 1);
    EXPECT_EQ(run("radix"), 1);
    EXPECT_EQ(takeOutput(), "RADIX:  2\n");
}

TEST_F(MacroTest, OverlongMacroPathRefused) {
    // The longest path accepted is 1023 characters, so 1024 is one too many.
    EXPECT_EQ(run("macropath " + std::string(1024, 'p')), 0);
    EXPECT_EQ(error(), 2600u);
    EXPECT_EQ(run("macropath " + std::string(1023, 'p')), 1);
}

TEST_F(MacroTest, SelfCallingMacroStopsAtTheNestingLimit) {
    write(folder_ / "again.p", "again\n");
    EXPECT_EQ(run("macro again"), 1);
    // The macro calls itself until the limit gives 2410, and that failure passes out through the
    // levels to this call. The depth must be back at 0 afterwards, or later macros would have
    // fewer levels left.
    EXPECT_EQ(run("again"), 0);
    EXPECT_EQ(error(), 2410u);
    EXPECT_EQ(commandLanguage().macroDepth(), 0);
}

TEST_F(MacroTest, NestedMacroLeavesItsCallersArgumentsAlone) {
    // The inner macro's line is split while the outer one's handler (the
    // engine call) still holds its arguments.
    write(folder_ / "outer.p", "inner x,y,z\nradix 10\n");
    write(folder_ / "inner.p", "radix 8\n");
    EXPECT_EQ(run("macro outer"), 1);
    EXPECT_EQ(run("macro inner"), 1);
    // The inner macro sets the radix to 8 and the second line of the outer one sets 10, so a final
    // 10 shows that the outer macro carried on after the nested call.
    EXPECT_EQ(run("outer a"), 1);
    EXPECT_EQ(run("radix"), 1);
    EXPECT_EQ(takeOutput(), "RADIX:  10\n");
}

TEST_F(MacroTest, MacroNameRules) {
    EXPECT_EQ(run("alias al, cd"), 1);
    // The name of an existing alias gives 2603 here, while reserved words and command names give
    // 2609 as they do for alias.
    const AliasRule refused[] = {{"macro if", 2609},   {"macro radix", 2609}, {"macro mb", 2609},
                                 {"macro a.b", 2600},  {"macro al", 2603},    {"macro a,b", 2600},
                                 {"delmacro", 2600},   {"delmacroall 1", 2600}};
    for (const auto& rule : refused) {
        clearError();
        EXPECT_EQ(run(rule.line), 0) << rule.line;
        EXPECT_EQ(error(), rule.error) << rule.line;
    }
    EXPECT_EQ(commandLanguage().macros().size(), 0u);
}

TEST_F(MacroTest, ListDeleteAndLimit) {
    for (int i = 0; i < 256; ++i) ASSERT_EQ(run("macro m" + std::to_string(i)), 1) << i;
    EXPECT_EQ(run("macro extra"), 0);
    EXPECT_EQ(error(), 2602u);
    EXPECT_EQ(run("delmacro M10"), 1);
    EXPECT_EQ(commandLanguage().macros().size(), 255u);
    takeOutput();
    EXPECT_EQ(run("macro"), 1);
    const std::string listing = takeOutput();
    // The list is sorted as text, so m10 would stand between m1 and m100; with it deleted these
    // two become neighbours.
    EXPECT_EQ(listing.substr(0, 11), "m0\nm1\nm100\n");
    EXPECT_EQ(listing.find("m10\n"), std::string::npos);
    EXPECT_EQ(run("delmacroall"), 1);
    EXPECT_EQ(commandLanguage().macros().size(), 0u);
}

// A macro program's line may not change what outlives it: the paths later
// macro commands load from, or the tables saved at exit.
TEST_F(MacroTest, RestrictedLinesChangeNoSavedSetting) {
    EXPECT_EQ(run("macro kept"), 1);
    EXPECT_EQ(run("alias al, cd"), 1);
    qel::targetgui::CommandLanguage& language = commandLanguage();
    const std::string macroPath = language.macroPath();
    // The parser needs a writable buffer, hence the copy. The test folder is the one root passed
    // along.
    const auto restricted = [&](const std::string& line) {
        std::string buffer = line;
        return language.parseRestricted(buffer.data(), {{folder_.string()}, {}});
    };
    const std::string elsewhere = (folder_ / "elsewhere").string();
    // A folder that exists, outside the roots.
    const std::string outside = folder_.parent_path().string();
    const std::filesystem::path current = std::filesystem::current_path();
    // The last entry is a cd to the root itself: being inside the roots does not make a change of
    // folder acceptable.
    const std::string refused[] = {"macropath " + elsewhere, "path " + elsewhere, "removepath", "macro evil",
                                   "delmacro kept", "delmacroall", "alias zz, db", "unalias al", "unaliasall",
                                   "cd " + outside, "cd " + folder_.string()};
    for (const std::string& line : refused) {
        clearError();
        EXPECT_EQ(restricted(line), 0) << line;
        EXPECT_EQ(error(), 2610u) << line;
    }
    // Listing changes nothing and stays allowed.
    for (const char* line : {"macropath", "path", "macro", "alias", "cd"}) EXPECT_EQ(restricted(line), 1) << line;
    // The refusals must also leave no trace, so the folder, the paths and both tables are compared
    // with their state before the loop.
    EXPECT_EQ(std::filesystem::current_path(), current);
    EXPECT_EQ(language.macroPath(), macroPath);
    EXPECT_NE(language.macros().find("kept"), nullptr);
    EXPECT_EQ(language.macros().find("evil"), nullptr);
    EXPECT_EQ(language.aliases().size(), 1u);
    takeOutput();
    EXPECT_EQ(run("path"), 1);
    EXPECT_EQ(takeOutput(), "SEARCH PATH:  \n");
}

TEST_F(MacroTest, MissingModuleNamesTheFile) {
    EXPECT_EQ(run("macro ghost"), 1);
    EXPECT_EQ(run("ghost"), 0);
    EXPECT_EQ(error(), 2611u);
    using GetText = const char* (*)(std::int32_t);
    const auto text = reinterpret_cast<GetText>(::dlsym(coreLibrary(), "ERR_GetErrstr"));
    // The error text carries the file name that was looked for, with its ending, not the bare
    // macro name.
    EXPECT_STREQ(text(0), "ghost.p");
}

// ---- events ------------------------------------------------------------

struct EventCase {
    std::int32_t code;
    int handled;
    bool running;  // after the event, starting from a running target
    std::int32_t counter;  // after the event, starting from 2
};

class EventTest : public CommandTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(EventTest, ReactsToItsCodes) {
    const EventCase& c = GetParam();
    // Event 1001 sets the running flag, so an event that clears it, such as 1002, can be told from
    // one that leaves it alone. The counter starts at 2 for the same reason: a 0 afterwards means
    // the event cleared it.
    ASSERT_EQ(CMD_Happen(1001), 1);
    CMD_SetUpDownCtr(2);
    EXPECT_EQ(CMD_Happen(c.code), c.handled);
    EXPECT_EQ(commandLanguage().targetRunning(), c.running);
    EXPECT_EQ(CMD_GetUpDownCtr(), c.counter);
}

// Code 1028 counts as unhandled here because the fixture sets no macro engine; the exit test below
// has one and gets 1 for the same code.
INSTANTIATE_TEST_SUITE_P(Codes, EventTest,
                         ::testing::Values(EventCase{1001, 1, true, 2}, EventCase{1002, 1, false, 0},
                                           EventCase{1003, 1, true, 0}, EventCase{1004, 1, true, 0},
                                           EventCase{1005, 1, true, 0}, EventCase{1006, 1, true, 0},
                                           EventCase{1010, 1, true, 0}, EventCase{1024, 1, true, 0},
                                           EventCase{1009, 0, true, 2}, EventCase{1028, 0, true, 2},
                                           EventCase{0, 0, true, 2}));

TEST_F(MacroTest, ExitEventReachesTheEngine) {
    const int before = exitCalls();
    EXPECT_EQ(CMD_Happen(1028), 1);
    EXPECT_EQ(exitCalls(), before + 1);
}

}  // namespace
}  // namespace qel::test
