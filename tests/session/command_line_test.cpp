// qelvar-session running the command language against the simulated target
// it starts, as a terminal user or a CI job would run it.
#include "session_process_fixture.h"

#include <gmock/gmock.h>

#include <string>

namespace qel::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using SessionCommandLine = SessionProcessTest;

TEST_F(SessionCommandLine, ScriptGoesOnAfterAFailedCommandAndEndsWithStatusZero) {
    const auto script = write("run.scr",
                              "; the first command fails\n"
                              "nosuchcommand\n"
                              "version\n"
                              "%count = 3\n"
                              "while (%count)\n"
                              "%count = %count - 1\n"
                              "endw\n"
                              "db 1000,1003\n");
    const SessionOutcome out = runSession("--script " + quoted(script));
    EXPECT_EQ(out.status, 0) << out.output;
    EXPECT_THAT(out.output, HasSubstr("nosuchcommand\nERROR 2601: Command name is wrong."));
    EXPECT_THAT(out.output, HasSubstr("version\nQelvar Debugger"));
    EXPECT_THAT(out.output, HasSubstr("Firmware \"MONTIVO.S\""));
    // The loop ran its body three times, then the script went on.
    std::size_t bodies = 0;
    for (std::size_t at = out.output.find("%count = %count - 1"); at != std::string::npos;
         at = out.output.find("%count = %count - 1", at + 1)) {
        ++bodies;
    }
    EXPECT_EQ(bodies, 3u) << out.output;
    EXPECT_THAT(out.output, HasSubstr("db 1000,1003\nADDRESS:"));
}

// A script as a CI job's test: with --strict any failed command fails the
// run, and the script still runs to its end.
TEST_F(SessionCommandLine, StrictScriptEndsWithStatusThreeWhenACommandFailed) {
    struct Case {
        const char* name;
        const char* script;
        const char* options;
        int status;
    };
    const Case cases[] = {
        {"clean.scr", "version\ndb 1000,1001\n", "--strict", 0},
        {"failing.scr", "db 1000,1001\nnosuchcommand\nversion\n", "--strict", 3},
        {"syntax.scr", "if (1\nversion\n", "--strict", 3},
        {"lenient.scr", "nosuchcommand\nversion\n", "", 0},
    };
    for (const Case& c : cases) {
        const auto script = write(c.name, c.script);
        const SessionOutcome out = runSession("--script " + quoted(script) + " " + c.options);
        EXPECT_EQ(out.status, c.status) << c.name << "\n" << out.output;
        EXPECT_THAT(out.output, HasSubstr("version\nQelvar Debugger")) << c.name;
    }
}

TEST_F(SessionCommandLine, MissingScriptEndsWithStatusOne) {
    const SessionOutcome out = runSession("--script " + quoted(folder() / "absent.scr"));
    EXPECT_EQ(out.status, 1) << out.output;
    EXPECT_THAT(out.output, HasSubstr("Can't find Script File (absent.scr)."));
}

TEST_F(SessionCommandLine, InteractiveCommandsComeFromStandardInputUntilQuit) {
    const auto input = write("typed.txt", "help version\nquit\ny\nversion\n");
    const SessionOutcome out = runSession("--interactive", input);
    EXPECT_EQ(out.status, 0) << out.output;
    EXPECT_THAT(out.output, HasSubstr(">help version\n"));
    // The answer is read as a data line (its prompt goes to standard error).
    EXPECT_THAT(out.output, HasSubstr("Do you really want to exit ? (y/n) -> "));
    EXPECT_THAT(out.output, HasSubstr("y\n>"));
    // Nothing runs after the quit was confirmed.
    EXPECT_THAT(out.output, Not(HasSubstr(">version")));
}

TEST_F(SessionCommandLine, RefusedCommandLinesEndWithStatusTwoAndTheUsage) {
    for (const char* arguments : {"--bogus", "--settings", "--link board", "--strict --interactive",
                                  "--script a.scr --interactive"}) {
        const SessionOutcome out = runSession(arguments);
        EXPECT_EQ(out.status, 2) << arguments << "\n" << out.output;
        EXPECT_THAT(out.output, HasSubstr("usage: qelvar-session")) << arguments;
    }
}

}  // namespace
}  // namespace qel::test
