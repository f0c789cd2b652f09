// The host's error display over the real error table and core error state.
#include "host/frame/errors/err_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/srcwin/scri_functions.h"
#include "host/srcwin/script_console.h"
#include "host/srcwin/script_interpreter.h"
#include "platform/settings/private_profile.h"
#include "tests/host/host_fixture.h"

#include <gmock/gmock.h>

namespace qel::host::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class ErrorDisplayTest : public ScriptWindowTest {
protected:
    // Filters the recorded UI calls anew each time and returns a copy, so a vector taken before a
    // call does not grow with it. Boxes add up over a test.
    std::vector<ui::UiCall> boxes() const { return ui_->callsOf(ui::UiCall::Kind::MessageBox); }
};

TEST_F(ErrorDisplayTest, FillsTheEnglishTemplateAndShowsItInABox) {
    // Arguments fill the template in the order passed, so "run.scr" and 7 become "(run.scr 7
    // line)". The result 1 marks an ordinary error; a fatal one gives 2 and an unknown number 0.
    EXPECT_EQ(ERR_DispErrMsg(2408, "run.scr", 7u), 1);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "ERROR 2408: Description is illegal. (run.scr 7 line) \n");
    EXPECT_EQ(boxes()[0].title, "Error");
    EXPECT_EQ(boxes()[0].icon, ui::Icon::Warning);
}

// A file the error carries that its text has no place for is on the line
// after the text; an error that carries none, or one whose first parameter
// is no file, shows its text alone.
TEST_F(ErrorDisplayTest, AFileTheTextHasNoPlaceForIsNamedOnTheNextLine) {
    const struct {
        const char* name;
        int number;
        const char* file;  // the first parameter; null: the number alone
        const char* shown;
    } cases[] = {
        {"a program that cannot be opened", 1551, "/work/missing prog.elf",
         "ERROR 1551: Can't open the target file\n/work/missing prog.elf\n"},
        {"no file named", 1551, "", "ERROR 1551: Can't open the target file\n"},
        {"a text of another error's", 2600, "/work/left.elf", "ERROR 2600: Syntax error. \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The boxes of earlier cases are still recorded, so each case checks for one more than
        // before and reads the newest with back().
        const std::size_t before = boxes().size();
        EXPECT_EQ(ERR_DispErrMsg(c.number, c.file), 1);
        ASSERT_EQ(boxes().size(), before + 1);
        EXPECT_EQ(boxes().back().text, c.shown);
    }
}

TEST_F(ErrorDisplayTest, UnknownNumberIsAnInternalErrorOfKindZero) {
    // No row of the table has this number, so the result is 0, yet the user still gets a box that
    // carries the number.
    EXPECT_EQ(ERR_DispErrMsg(123456), 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "internal error (123456)");
}

TEST_F(ErrorDisplayTest, RoutedErrorsGoToTheScriptOutputButFatalOnesStillInABox) {
    const ScriptConsole& console = *console_;
    // Must be set before 2411 is raised: a fatal error otherwise sets the quit flag to 1, and the
    // last check here expects 0.
    settings::PrivateProfile(profile_).putInt("OTHER", "ERR_EXIT", 0);
    ERR_SetErrFunc();
    EXPECT_EQ(ERR_DispErrMsg(2600), 1);
    // Raised while the routing is still in force, so a box here shows that a fatal error passes
    // the routing by.
    EXPECT_EQ(ERR_DispErrMsg(2411), 2);
    ERR_ClearErrFunc();
    ASSERT_FALSE(console.lines().empty());
    EXPECT_EQ(console.lines().front(), "ERROR 2600: Syntax error. ");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "INTERNAL ERROR:ER_BAT_NONE \nERROR(2411)\n");
    EXPECT_EQ(boxes()[0].icon, ui::Icon::Error);
    EXPECT_EQ(vqbApp().GetQuitFlag(), 0);
}

// The rows whose text ends in the error's own detail: the detail is the
// message's last line and ends like the others, so the prompt printed next
// stands on a line of its own.
TEST_F(ErrorDisplayTest, ADetailEndsTheLastLineOfTheMessage) {
    const struct {
        int number;
        const char* detail;
        // The whole console afterwards, the prompt included. A text may itself hold a line break,
        // so 1585 gives four lines: two of text, one of detail and the prompt. An empty detail
        // adds no blank line, so 1552 then gives two.
        std::vector<std::string> lines;
    } rows[] = {
        {1584, "[Offset: 0xb4] Can't find the abstract parameter(ID=0xfe) for the parameter ''.",
         {"ERROR 1584: Internal Error : The information for downloading has not been obtained.",
          "[Offset: 0xb4] Can't find the abstract parameter(ID=0xfe) for the parameter ''.", ">radix"}},
        {1585, "Variable 'x' in the offset[0x2c].",
         {"ERROR 1585: Internal Error : Failed to regist the information ",
          "to the debugging information data base.", "Variable 'x' in the offset[0x2c].", ">radix"}},
        {1552, "Failed to get the DW_AT code in the offset [0x40].",
         {"ERROR 1552: Failed to read or to load the target file. ",
          "Failed to get the DW_AT code in the offset [0x40].", ">radix"}},
        {1552, "", {"ERROR 1552: Failed to read or to load the target file. ", ">radix"}},
        {2600, "", {"ERROR 2600: Syntax error. ", ">radix"}},
    };
    const ScriptConsole& console = *console_;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.number);
        console_->clear();
        ERR_SetErrFunc();
        EXPECT_EQ(ERR_DispErrMsg(row.number, row.detail), 1);
        ERR_ClearErrFunc();
        SCRI_Printf(">radix\n");
        EXPECT_EQ(std::vector<std::string>(console.lines().begin(), console.lines().end()), row.lines);
    }
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ErrorDisplayTest, FatalErrorEndsTheProgramUnlessTheSettingSaysNo) {
    // This test writes no ERR_EXIT, and the quit flag goes up; with ERR_EXIT at 0 the same error
    // leaves it at 0.
    EXPECT_EQ(ERR_DispErrMsg(2411), 2);
    EXPECT_EQ(vqbApp().GetQuitFlag(), 1);
}

TEST_F(ErrorDisplayTest, EchoOffHidesRoutedErrors) {
    const ScriptConsole& console = *console_;
    SCRI_EchoOff();
    ERR_SetErrFunc();
    ERR_DispErrMsg(2600);
    ERR_ClearErrFunc();
    SCRI_EchoOn();
    // Checked with the echo on again: the message was dropped, neither held back for later nor
    // moved to a box.
    EXPECT_TRUE(console.lines().empty());
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ErrorDisplayTest, ListingShowsEveryRowSortedInBothLanguages) {
    const ScriptConsole& console = *console_;
    ERR_AllDispErrMsg();
    const auto& lines = console.lines();
    ASSERT_GT(lines.size(), 6u);
    EXPECT_EQ(lines[1], "* Japanese Error Message *");
    std::vector<int> numbers;
    bool english = false;
    for (const auto& line : lines) {
        if (line == "* English Error Message *") english = true;
        // rfind with position 0 tests for a prefix. substr(6) drops "ERROR " and stoi stops at the
        // colon, so "ERROR 2408: ..." yields 2408. The Japanese half comes first and is left out
        // by the flag.
        if (english && line.rfind("ERROR ", 0) == 0) numbers.push_back(std::stoi(line.substr(6)));
        if (english && line.rfind("ERROR 2408:", 0) == 0) {
            EXPECT_EQ(line, "ERROR 2408: Description is illegal. (string1 2 line) ");
        }
    }
    EXPECT_TRUE(english);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    // An empty list counts as sorted, so the order check means something only with rows collected.
    EXPECT_GT(numbers.size(), 400u);
}

}  // namespace
}  // namespace qel::host::test
