// The script output functions: output lines, echo, logs and data lines.
#include "host/srcwin/scri_functions.h"
#include "host/srcwin/script_console.h"
#include "host/srcwin/script_interpreter.h"
#include "tests/host/host_fixture.h"

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

namespace qel::host::test {
namespace {

using ::testing::ElementsAre;

// Drives the SCRI_ functions as free calls and checks what they leave behind in three places: the
// lines held by console_, the log files in folder_ and the calls recorded by ui_. Text gathers in
// an open line until a newline completes it, and the completed line is what a log receives. Open
// logs act as a stack whose top takes the output, so the order of SCRI_LogOpen and SCRI_LogClose
// calls decides which file gets a line.
class ScriptOutputTest : public ScriptWindowTest {
protected:
    // A file that can't be opened reads as an empty string, so a missing log shows up as a failed
    // comparison and not as an exception.
    std::string read(const std::filesystem::path& path) const {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& call : ui_->callsOf(ui::UiCall::Kind::MessageBox)) texts.push_back(call.text);
        return texts;
    }
};

// The open ">" is continued by "go", and the newline closes the line as ">go". The tab after "a"
// stands in column 1 and fills up to column 8, which gives seven spaces before "b".
TEST_F(ScriptOutputTest, TextsJoinIntoLinesAndTabsExpand) {
    SCRI_Printf(">");
    SCRI_Printf("%s\n", "go");
    SCRI_Puts("a\tb\nopen");
    SCRI_Puts(" end\n");
    EXPECT_THAT(console_->lines(), ElementsAre(">go", "a       b", "open end"));
}

TEST_F(ScriptOutputTest, KeepsTheLastThousandLines) {
    for (int i = 0; i < 1001; ++i) SCRI_Printf("line %d\n", i);
    ASSERT_EQ(console_->lines().size(), kMaxOutputLines);
    EXPECT_EQ(console_->lines().front(), "line 1");
}

TEST_F(ScriptOutputTest, PrintfFormatsTextsLongerThanAnyBuffer) {
    const std::string longText(40000, 'x');
    SCRI_Printf("%s\n", longText.c_str());
    EXPECT_EQ(console_->lines().back(), longText.substr(0, kMaxScriptLine));
}

// The name "quiet" becomes quiet.log in folder_. A line printed while echo is off is lost to both
// the console and the log; turning echo on again does not bring it back.
TEST_F(ScriptOutputTest, EchoOffHidesOutputAndKeepsItFromTheLog) {
    SCRI_LogOpen("quiet");
    SCRI_EchoOff();
    SCRI_Printf("hidden\n");
    SCRI_EchoOn();
    SCRI_Printf("shown\n");
    SCRI_LogClose();
    EXPECT_THAT(console_->lines(), ElementsAre("shown"));
    EXPECT_EQ(read(folder_.path() / "quiet.log"), "shown\n");
}

TEST_F(ScriptOutputTest, OnlyTheNewestLogReceivesCompletedLines) {
    SCRI_LogOpen("first.log");
    SCRI_Printf("one\n");
    SCRI_LogOpen("second.txt");
    // "partial" has no newline yet when second.txt is closed. It therefore goes whole, as "partial
    // line", to first.log, which is the top log again once the line is completed.
    SCRI_Printf("two\npartial");
    SCRI_LogClose();
    SCRI_Printf(" line\n");
    SCRI_LogClose();
    EXPECT_EQ(read(folder_.path() / "first.log"), "one\npartial line\n");
    EXPECT_EQ(read(folder_.path() / "second.txt"), "two\n");
}

TEST_F(ScriptOutputTest, LogNamesGetAnExtensionOnlyWhenTheirFileNameHasNone) {
    // The dot in "logs.d" belongs to the folder, so "plain" still counts as a name without an
    // extension and gets ".log".
    std::filesystem::create_directory(folder_.path() / "logs.d");
    SCRI_LogOpen("logs.d/plain");
    SCRI_LogClose();
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / "logs.d/plain.log"));
}

TEST_F(ScriptOutputTest, EmptyNameReopensTheMostRecentlyClosedLogsInTurn) {
    SCRI_LogOpen("a");
    SCRI_LogClose();
    SCRI_LogOpen("b");
    SCRI_LogClose();
    // Closed logs are taken back last closed first: b.log, then a.log. The first reopened log is
    // not closed in between, so the second call must skip it.
    SCRI_LogOpen("");
    EXPECT_EQ(std::filesystem::path(console_->currentLog()).filename(), "b.log");
    SCRI_LogOpen("");
    EXPECT_EQ(std::filesystem::path(console_->currentLog()).filename(), "a.log");
}

// A log may name a file that already has content and an extension of its own; the name is kept and
// the new line lands after the old text.
TEST_F(ScriptOutputTest, ExistingFileIsAppendedToNeverEmptied) {
    writeFile("main.c", "int main;\n");
    SCRI_LogOpen("main.c");
    SCRI_Printf("logged\n");
    SCRI_LogClose();
    EXPECT_EQ(read(folder_.path() / "main.c"), "int main;\nlogged\n");
}

TEST_F(ScriptOutputTest, LogLimitsAndMisuseAreReported) {
    SCRI_LogOpen("dup");
    SCRI_LogOpen("dup");
    // The refused second "dup" takes no place, so one log is open here. log0 to log6 bring the
    // count to eight and log7 alone is refused, which gives exactly one 2003 message.
    for (int i = 0; i < 8; ++i) SCRI_LogOpen(("log" + std::to_string(i)).c_str());
    while (console_->logCount() > 0) SCRI_LogClose();
    // No log is left after the loop, so this close reports 2004; the script close after it reports
    // 2001.
    SCRI_LogClose();
    SCRI_ScriptClose();
    SCRI_LogOpen((folder_.path() / "absent" / "x.log").c_str());
    const auto texts = messages();
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], "ERROR 2005: File (" + (folder_.path() / "dup.log").string() + ") is already log on.\n");
    EXPECT_EQ(texts[1], "ERROR 2003: Can't open more Log File.\n");
    EXPECT_EQ(texts[2], "ERROR 2004: Can't open Log File.\n");
    EXPECT_EQ(texts[3], "ERROR 2001: Script File is not open.\n");
    // rfind with position 0 tests just the start of the text, leaving the rest of the message
    // open.
    EXPECT_EQ(texts[4].rfind("ERROR 2002: Can't open Log File (", 0), 0u);
}

TEST_F(ScriptOutputTest, DataLineAtTheEndOfANestedScriptComesFromTheEnclosingOne) {
    writeFile("inner.scr", "data\n");
    // "data" is the last line of inner.scr, so the line it asks for has to come from outer.scr. ";
    // from outer" is used up as data and is not among the commands run afterwards.
    writeFile("outer.scr", "open inner.scr\n; from outer\ncmd after\n");
    ASSERT_EQ(console_->open((folder_.path() / "outer.scr").string()), 1);
    console_->run();
    EXPECT_THAT(record_->dataLines, ElementsAre("; from outer"));
    EXPECT_THAT(record_->commands, ElementsAre("open inner.scr", "data", "cmd after"));
}

TEST_F(ScriptOutputTest, WithoutAScriptWindowNothingIsShownAndNoLineIsRead) {
    console_.reset();
    SCRI_Printf("nowhere\n");
    // Without a console the read gives an empty string at once, and the user interface is not
    // asked for a data line either.
    EXPECT_STREQ(SCRI_Gets(), "");
    EXPECT_TRUE(ui_->callsOf(ui::UiCall::Kind::DataLine).empty());
}

TEST_F(ScriptOutputTest, PauseAndSleepAskTheUserInterface) {
    SCRI_Pause("check the board");
    // A sleep of 0 opens no countdown, so the one recorded call belongs to the sleep of 3, whose
    // count arrives in the percent field.
    SCRI_Sleep(0);
    SCRI_Sleep(3);
    const auto pauses = ui_->callsOf(ui::UiCall::Kind::Pause);
    ASSERT_EQ(pauses.size(), 1u);
    EXPECT_EQ(pauses[0].text, "check the board");
    const auto sleeps = ui_->callsOf(ui::UiCall::Kind::CountDown);
    ASSERT_EQ(sleeps.size(), 1u);
    EXPECT_EQ(sleeps[0].percent, 3);
}

}  // namespace
}  // namespace qel::host::test
