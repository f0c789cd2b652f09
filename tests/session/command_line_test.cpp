// qelvar-session running the command language against the simulated target
// it starts, as a terminal user or a CI job would run it.
#include "session_process_fixture.h"

#include <gmock/gmock.h>

#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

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

// A script's lines are echoed as typed commands are, each after the prompt,
// the first one too: a script's log reads like the session it stands for.
TEST_F(SessionCommandLine, EveryScriptLineIsEchoedAfterThePrompt) {
    const std::vector<std::string> commands = {"version", "db 1000,1001", "nosuchcommand", "r pc"};
    std::string typed;
    for (const std::string& command : commands) typed += command + "\n";
    // A comment is echoed by a script, and is no command to type.
    const std::string comment = "; a comment first";
    std::vector<std::string> scriptLines = {comment};
    scriptLines.insert(scriptLines.end(), commands.begin(), commands.end());
    struct Case {
        std::string arguments;
        std::filesystem::path input;
        const std::vector<std::string>& echoed;
    };
    const Case cases[] = {
        {"--script " + quoted(write("run.scr", comment + "\n" + typed)), {}, scriptLines},
        {"--interactive", write("typed.txt", typed), commands},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const SessionOutcome out = runSession(c.arguments, c.input, Streams::OutputOnly);
        EXPECT_EQ(out.status, 0) << out.output;
        for (const std::string& line : c.echoed) {
            EXPECT_THAT(out.output, HasSubstr("\n>" + line + "\n")) << out.output;
            EXPECT_THAT(out.output, Not(HasSubstr("\n" + line + "\n"))) << out.output;
        }
    }
}

// The quit question and its data prompt are one prompt on one stream, so a
// piped transcript reads as the terminal showed it.
TEST_F(SessionCommandLine, TheQuitQuestionIsOnePromptOnStandardOutput) {
    const SessionOutcome out = runSession("--interactive", write("typed.txt", "quit\ny\n"), Streams::OutputOnly);
    EXPECT_EQ(out.status, 0) << out.output;
    EXPECT_THAT(out.output, HasSubstr("Do you really want to exit ? (y/n) -> Enter Command Data: ")) << out.output;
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

TEST_F(SessionCommandLine, SettingsThatCannotBeReadEndWithStatusOneAndTheirName) {
    std::filesystem::create_directories(folder() / "a-folder.ini");
    for (const char* name : {"absent.ini", "a-folder.ini"}) {
        const auto settings = folder() / name;
        const SessionOutcome out = runSession("--settings " + quoted(settings) + " --interactive");
        EXPECT_EQ(out.status, 1) << name << "\n" << out.output;
        EXPECT_THAT(out.output, HasSubstr("cannot read the settings " + settings.string() + ": ")) << name;
        EXPECT_THAT(out.output, Not(HasSubstr("starting the simulated target"))) << name;
    }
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

// Input that ends while a command waits for a line ends that command as a
// cancel would; the session then ends as at any end of input.
TEST_F(SessionCommandLine, InputEndingAtAPromptEndsTheCommand) {
    struct Case {
        const char* typed;
        const char* asked;  // what the command printed before it asked
    };
    const Case cases[] = {
        {"a 100\n", "ADDRESS>   LABEL         PROGRAM\n"},
        {"mb 1000\n", "ADDRESS"},
        {"pause \"look\"\n", ">pause"},
        {"quit\n", "Do you really want to exit ? (y/n) -> "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const SessionOutcome out = runSession("--interactive", write("typed.txt", c.typed));
        EXPECT_EQ(out.status, 0) << out.output.substr(0, 2000);
        EXPECT_THAT(out.output, HasSubstr(c.asked));
        // Asked once, not again and again at the ended input.
        EXPECT_LT(out.output.size(), 4096u) << out.output.substr(0, 2000);
        EXPECT_THAT(out.output, Not(HasSubstr("ERROR")));
    }
}

// On a terminal the typed line is shown by the terminal as it is typed; the
// session does not print it a second time.
TEST_F(SessionCommandLine, ATerminalShowsEachTypedCommandOnce) {
    int terminal = -1;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string program = std::string(QELVAR_BIN_DIR) + "/qelvar-session";
        ::execl(program.c_str(), program.c_str(), "--interactive", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string seen;
    // Reads until the text has come, the session ended or the bound passed.
    auto readUntil = [&](const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (seen.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{terminal, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buffer[512];
            const ssize_t got = ::read(terminal, buffer, sizeof buffer);
            if (got <= 0) return;
            seen.append(buffer, static_cast<std::size_t>(got));
        }
    };
    readUntil("\n>");
    const std::string typed = "version\n";
    ASSERT_EQ(::write(terminal, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    readUntil("Dulo microcontrollers.");
    // The end of input (^D) ends the session as at the end of a file.
    ASSERT_EQ(::write(terminal, "\x04", 1), 1);
    int status = 0;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        pollfd p{terminal, POLLIN, 0};
        char buffer[512];
        // Nothing more to read: the session has let go of the terminal.
        const bool closed = ::poll(&p, 1, 50) > 0 && ::read(terminal, buffer, sizeof buffer) <= 0;
        ended = ::waitpid(child, &status, closed ? 0 : WNOHANG) == child;
    }
    ::close(terminal);
    ASSERT_TRUE(ended) << seen;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;

    std::size_t shown = 0;
    for (std::size_t at = seen.find("version\r\n"); at != std::string::npos; at = seen.find("version\r\n", at + 1))
        ++shown;
    EXPECT_EQ(shown, 1u) << seen;
    EXPECT_THAT(seen, HasSubstr("Qelvar Debugger")) << seen;
}

TEST_F(SessionCommandLine, RefusedCommandLinesEndWithStatusTwoAndTheUsage) {
    for (const char* arguments : {"--bogus", "--settings", "--link board", "--strict --interactive",
                                  "--script a.scr --interactive"}) {
        const SessionOutcome out = runSession(arguments);
        EXPECT_EQ(out.status, 2) << arguments << "\n" << out.output;
        EXPECT_THAT(out.output, HasSubstr("usage: qelvar-session")) << arguments;
    }
}

TEST_F(SessionCommandLine, HelpPrintsTheUsageOnStandardOutputAndEndsWithStatusZero) {
    for (const char* arguments : {"--help", "-h", "--script a.scr --help", "--link sim -h"}) {
        const SessionOutcome out = runSession(arguments, {}, Streams::OutputOnly);
        EXPECT_EQ(out.status, 0) << arguments << "\n" << out.output;
        EXPECT_THAT(out.output, ::testing::StartsWith("usage: qelvar-session")) << arguments;
        EXPECT_THAT(out.output, Not(HasSubstr("unknown option"))) << arguments;
    }
}

// A script that cannot be run is named before the simulated target starts:
// a mistyped name, a folder, a pipe (which would wait for a writer) or a
// device ends the session with status 1 and the reason, and no target.
TEST_F(SessionCommandLine, AScriptThatCannotBeRunIsNamedBeforeTheTargetStarts) {
    std::filesystem::create_directory(folder() / "folder.scr");
    ASSERT_EQ(::mkfifo((folder() / "pipe.scr").c_str(), 0600), 0);
    const struct Case {
        std::string script;
        std::string reason;
    } cases[] = {{"nofile.scr", "No such file or directory"},
                 {quoted(folder() / "absent.scr"), "No such file or directory"},
                 {"folder.scr", "a folder"},
                 {"pipe.scr", "not a regular file"},
                 {"/dev/null", "not a regular file"}};
    for (const Case& c : cases) {
        const SessionOutcome out = runSession("--script " + c.script + " --strict");
        EXPECT_EQ(out.status, 1) << c.script << "\n" << out.output;
        EXPECT_THAT(out.output, HasSubstr("cannot run the script")) << c.script;
        EXPECT_THAT(out.output, HasSubstr(c.reason)) << c.script << "\n" << out.output;
        EXPECT_THAT(out.output, Not(HasSubstr("starting the simulated target"))) << c.script;
    }
}

}  // namespace
}  // namespace qel::test
