// Scripts run through the interpreter and the script window model, with
// their commands and expressions recorded, and their errors shown through
// the real error table.
#include "host/srcwin/script_console.h"
#include "host/srcwin/script_interpreter.h"
#include "tests/host/host_fixture.h"

#include <gmock/gmock.h>

#include <numeric>

namespace qel::host::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// The console, the recorder and the scripted user interface come from the base fixture. Tests
// either pass a whole script to `run` or drive `console_` and `interpreter_` directly.
class ScriptRun : public ScriptWindowTest {
protected:
    // Opens and runs a script to its end; the commands it ran.
    std::vector<std::string> run(const std::string& text) {
        // The console's own result is not checked here, since many scripts are meant to fail;
        // callers judge by the returned commands and by `output()`.
        const auto path = writeFile("test.scr", text);
        EXPECT_EQ(console_->open(path.string()), 1);
        console_->run();
        return record_->commands;
    }
};

// The name also becomes the test's name, so two cases must still differ once their punctuation and
// blanks are replaced.
struct ScriptCase {
    const char* name;
    const char* script;
    std::vector<std::string> commands;
    // Error numbers the run shows, in order.
    std::vector<int> errors;
};

// A refused line opens no block, which explains the paired errors: "if 1" shows 2408, its body
// runs as ordinary lines, and its endi then has no if and shows 2400. A refused while ends the
// same way with 2401. A refused else leaves the current part in force, so after "if (1)" the
// command behind "else if (0)" still runs. A condition that cannot be evaluated counts as false.
const ScriptCase kScripts[] = {
    {"keywords in any case, a parenthesis straight after",
     "IF(1)\ncmd a\nElse\ncmd b\nENDI\nwHiLe(0)\ncmd c\nendw\n", {"cmd a"}, {}},
    {"a word that only begins like a keyword is a command", "endif\niffy 2\nwhilex\n",
     {"endif", "iffy 2", "whilex"}, {}},
    {"comments behind keywords", "if (0) ; no\ncmd a\nelse ; yes\ncmd b\nendi ; done\n",
     {"cmd b"}, {}},
    {"text behind else changes nothing", "if (1)\nelse if (0)\ncmd a\nendi\ncmd b\n",
     {"cmd a", "cmd b"}, {2408}},
    {"condition without parentheses", "if 1\ncmd a\nendi\n", {"cmd a"}, {2408, 2400}},
    {"condition that does not close", "while ((1)\ncmd a\nendw\n", {"cmd a"}, {2408, 2401}},
    {"inner parentheses reach the evaluator", "if ((1))\ncmd a\nendi\n", {"cmd a"}, {}},
    {"a failed condition runs the else part", "if (nosuch)\ncmd a\nelse\ncmd b\nendi\n",
     {"cmd b"}, {6401}},
    {"a failed command does not stop the script", "fail 1\ncmd a\n", {"fail 1", "cmd a"}, {2600}},
    {"break in an if ends only the innermost loop",
     "%i=0\nwhile (i<3)\n%i=i+1\n%j=0\nwhile (1)\nif (1)\nbreak\nendi\ncmd never\nendw\ncmd outer\nendw\n",
     {"cmd outer", "cmd outer", "cmd outer"}, {}},
    {"nested loops replay their bodies",
     "%i=0\nwhile (i<2)\n%i=i+1\n%j=0\nwhile (j<2)\n%j=j+1\ncmd inner\nendw\ncmd outer\nendw\ncmd end\n",
     {"cmd inner", "cmd inner", "cmd outer", "cmd inner", "cmd inner", "cmd outer", "cmd end"}, {}},
    {"break outside a loop", "break\ncmd a\n", {"cmd a"}, {2412}},
    {"endi without if", "endi\ncmd a\n", {"cmd a"}, {2400}},
    {"endw closing an if", "while (0)\nif (1)\nendw\n", {}, {2403}},
    {"end of file inside an if", "if (1)\ncmd a\n", {"cmd a"}, {2403}},
    {"end of file inside a while", "while (0)\ncmd a\n", {}, {2409}},
    {"the last line without a newline runs", "cmd a\ncmd b", {"cmd a", "cmd b"}, {}},
    {"errors of passed-over lines are not shown", "if (0)\nendw\nbreak\nif x\nendi\ncmd a\n",
     {"cmd a"}, {}},
    {"carriage returns end lines", "if (1)\r\ncmd a\r\nendi\r\n", {"cmd a"}, {}},
};

class ScriptTable : public ScriptRun, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(ScriptTable, RunsTheCommandsAndShowsTheErrors) {
    const ScriptCase& c = GetParam();
    EXPECT_THAT(run(c.script), ElementsAreArray(c.commands));
    std::vector<int> shown;
    const std::string text = output();
    // Errors reach the window only as text, so their numbers are picked out of it. Six characters
    // skip "ERROR " and `stoi` stops at the colon: "ERROR 2408: ..." gives 2408.
    for (std::size_t at = text.find("ERROR "); at != std::string::npos; at = text.find("ERROR ", at + 1)) {
        shown.push_back(std::stoi(text.substr(at + 6)));
    }
    EXPECT_THAT(shown, ElementsAreArray(c.errors)) << text;
    // Holds for the failing scripts too: whatever errors were shown, the run must end with the
    // file closed and the window ready again.
    EXPECT_FALSE(console_->scriptOpen());
    EXPECT_FALSE(console_->busy());
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptTable, ::testing::ValuesIn(kScripts),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // Test names may hold only letters, digits and underscores, so "endi
                             // without if" becomes "endi_without_if". The cast is needed because
                             // `isalnum` is undefined for negative char values.
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

// A stray NUL byte inside a loop body must not split the line when the body
// is replayed from memory.
TEST_F(ScriptRun, LoopBodyLineWithANulByteRunsTheSameEveryTime) {
    using namespace std::string_literals;
    // The s suffix keeps the text behind the NUL; a plain literal would end the script there. The
    // recorded command stops at the NUL in each pass, and "b" must never turn up as a command of
    // its own.
    EXPECT_THAT(run("%i=0\nwhile (i<3)\n%i=i+1\ncmd a\0b\nendw\ncmd end\n"s),
                ElementsAre("cmd a", "cmd a", "cmd a", "cmd end"));
}

TEST_F(ScriptRun, EchoesWhatRunsAndNamesTheFileAndLineOfAnError) {
    run("  cmd a\n; note\nendi\n");
    EXPECT_THAT(output(), HasSubstr("  cmd a\n"));
    EXPECT_THAT(output(), HasSubstr("; note\n"));
    // The failing line is echoed before its error, and the file is named without its folder.
    EXPECT_THAT(output(), HasSubstr("endi\nERROR 2400: Illegal endi. (test.scr 3 line)"));
}

TEST_F(ScriptRun, LineOfExactly4096CharactersRunsAndOneMoreEndsTheScript) {
    // Four characters of "cmd " and 4092 more make 4096. The second line has 4097, and since that
    // error ends the script, the line after it is not run.
    const std::string longest = "cmd " + std::string(4092, 'x');
    EXPECT_THAT(run(longest + "\n" + longest + "x\ncmd after\n"), ElementsAre(longest));
    EXPECT_THAT(output(), HasSubstr("ERROR 2404"));
}

TEST_F(ScriptRun, ThirtyThirdNestedIfIsRefused) {
    std::string script;
    for (int i = 0; i < 33; ++i) script += "if (1)\n";
    script += "cmd deep\n";
    for (int i = 0; i < 33; ++i) script += "endi\n";
    run(script);
    EXPECT_THAT(output(), HasSubstr("ERROR 2405"));
}

TEST_F(ScriptRun, StepsStopBeforeEachCountingLine) {
    const auto path = writeFile("steps.scr", "\n\n; comment\n\ncmd a\nif (1)\nendi\ncmd b\n");
    ASSERT_EQ(interpreter_->open(path.c_str()), 1);
    const char* file = nullptr;
    int line = 0;
    // Leading empty lines are passed at once; the comment is a line of its own.
    ASSERT_EQ(interpreter_->current(&file, &line), 1);
    EXPECT_EQ(line, 3);
    std::vector<int> lines;
    while (interpreter_->step() == 1) {
        interpreter_->current(&file, &line);
        lines.push_back(line);
    }
    EXPECT_THAT(lines, ElementsAre(5, 6, 8, 9));
    EXPECT_EQ(currentError(), script_error::kEndOfFile);
    EXPECT_EQ(path.string(), file);
}

TEST_F(ScriptRun, NestedScriptRunsToItsEndBeforeTheOuterOneGoesOn) {
    writeFile("inner.scr", "cmd inner 1\ncmd inner 2\n");
    EXPECT_THAT(run("cmd outer 1\nopen inner.scr\ncmd outer 2\n"),
                ElementsAre("cmd outer 1", "open inner.scr", "cmd inner 1", "cmd inner 2",
                            "cmd outer 2"));
}

TEST_F(ScriptRun, EleventhNestedFileIsRefusedNamingTheLimit) {
    // The script opens itself, so each level adds one more open file and only the nesting limit
    // ends the recursion.
    writeFile("self.scr", "open self.scr\n");
    run("open self.scr\n");
    EXPECT_THAT(output(), HasSubstr("ERROR 2410: The nest level exceeds the limit(10)."));
}

TEST_F(ScriptRun, DataLinesComeFromTheScriptAndLoopsHandOutTheSameLine) {
    // The data command takes the following script line as its input, leading blanks included, and
    // that line is not run as a command. On later passes the replayed body has to supply it again.
    run("%i=0\nwhile (i<3)\n%i=i+1\ndata\n  payload line\nendw\n");
    EXPECT_THAT(record_->dataLines,
                ElementsAre("  payload line", "  payload line", "  payload line"));
}

// Reading past the end closes the script while its own statement runs (the
// enclosing one supplies the line); the failure that follows must not reach
// the closed file.
TEST_F(ScriptRun, CommandThatClosesItsOwnScriptAndFailsLetsTheOuterOneGoOn) {
    // Nothing follows "fail data" in the inner script, so its input is the outer script's next
    // line. That line is used up as data and is therefore missing from the commands.
    writeFile("inner.scr", "cmd inner\nfail data\n");
    EXPECT_THAT(run("open inner.scr\nfed to the command\ncmd outer\n"),
                ElementsAre("open inner.scr", "cmd inner", "fail data", "cmd outer"));
    EXPECT_THAT(record_->dataLines, ElementsAre("fed to the command"));
    EXPECT_THAT(output(), HasSubstr("ERROR 2600"));
    EXPECT_EQ(interpreter_->openFiles(), 0);
}

TEST_F(ScriptRun, DataLineWithoutAScriptIsAskedOfThePerson) {
    // The answer is queued first because the command asks for it before `execute` returns.
    ui_->queueDataLine("typed");
    EXPECT_EQ(console_->execute("data"), 1);
    EXPECT_THAT(record_->dataLines, ElementsAre("typed"));
    EXPECT_THAT(output(), HasSubstr("data\ntyped\n>"));
}

TEST_F(ScriptRun, StopRequestEndsTheRunAfterTheCurrentStep) {
    EXPECT_THAT(run("cmd a\nstop\ncmd b\n"), ElementsAre("cmd a", "stop"));
    // A stop leaves the script open with "cmd b" still unrun, unlike a run that reaches the end of
    // the file.
    EXPECT_TRUE(console_->scriptOpen());
}

TEST_F(ScriptRun, TypedCommandWhileBusyOnlyBeeps) {
    console_->setBusy(true);
    // The refusal comes before anything is recorded, so the command is lost and not held back for
    // later.
    EXPECT_EQ(console_->execute("cmd a"), 0);
    EXPECT_TRUE(record_->commands.empty());
    EXPECT_EQ(ui_->beeps(), 1);
}

TEST_F(ScriptRun, FailedTypedCommandShowsItsErrorThenThePrompt) {
    EXPECT_EQ(console_->execute("fail now"), 0);
    // No script is open, so the message carries no file and line, and it goes to the window
    // instead of a message box.
    EXPECT_THAT(output(), HasSubstr("fail now\nERROR 2600: Syntax error. \n>"));
    EXPECT_TRUE(ui_->callsOf(ui::UiCall::Kind::MessageBox).empty());
}

TEST_F(ScriptRun, MissingFileIsReportedByName) {
    // A script that cannot be opened is reported in a message box, with the folder left out of the
    // name.
    EXPECT_EQ(console_->open((folder_.path() / "absent.scr").string()), 0);
    const auto boxes = ui_->callsOf(ui::UiCall::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "ERROR 2406: Can't find Script File (absent.scr).\n");
}

}  // namespace
}  // namespace qel::host::test
