// qelvar-session running the command language as a separate process, its
// output and exit status read as a terminal user would see them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct Outcome {
    int status = -1;
    std::string output;
};

// Runs the session with the arguments, its standard input fed from the file.
Outcome runSession(const std::string& arguments, const std::filesystem::path& input) {
    // A bound on the whole run, so a fault shows as a failure, never a hang.
    const std::string command = "timeout 60 " + std::string(QELVAR_BIN_DIR) + "/qelvar-session " + arguments +
                                " < '" + input.string() + "' 2>&1";
    Outcome outcome;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return outcome;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        outcome.output.append(buffer, got);
    }
    const int status = ::pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

class SessionCommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("qelvar-session-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        empty_ = write("empty.txt", "");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path write(const std::string& name, const std::string& text) const {
        const auto path = folder_ / name;
        std::ofstream(path) << text;
        return path;
    }

    std::filesystem::path folder_;
    std::filesystem::path empty_;
};

TEST_F(SessionCommandLine, ScriptGoesOnAfterAFailedCommandAndEndsWithStatusZero) {
    const auto script = write("run.scr",
                              "; the first command fails\n"
                              "nosuchcommand\n"
                              "version\n"
                              "%count = 3\n"
                              "while (%count)\n"
                              "%count = %count - 1\n"
                              "endw\n"
                              "db 1000 1003\n");
    const Outcome out = runSession("--script '" + script.string() + "'", empty_);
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
    EXPECT_THAT(out.output, HasSubstr("db 1000 1003"));
}

TEST_F(SessionCommandLine, MissingScriptEndsWithStatusOne) {
    const Outcome out = runSession("--script '" + (folder_ / "absent.scr").string() + "'", empty_);
    EXPECT_EQ(out.status, 1) << out.output;
    EXPECT_THAT(out.output, HasSubstr("Can't find Script File (absent.scr)."));
}

TEST_F(SessionCommandLine, InteractiveCommandsComeFromStandardInputUntilQuit) {
    const auto input = write("typed.txt", "help version\nquit\ny\nversion\n");
    const Outcome out = runSession("--interactive", input);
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
        const Outcome out = runSession("--interactive", write("typed.txt", c.typed));
        EXPECT_EQ(out.status, 0) << out.output.substr(0, 2000);
        EXPECT_THAT(out.output, HasSubstr(c.asked));
        // Asked once, not again and again at the ended input.
        EXPECT_LT(out.output.size(), 4096u) << out.output.substr(0, 2000);
        EXPECT_THAT(out.output, Not(HasSubstr("ERROR")));
    }
}

TEST_F(SessionCommandLine, UnknownOptionIsRefusedWithTheUsage) {
    const Outcome out = runSession("--bogus", empty_);
    EXPECT_EQ(out.status, 2);
    EXPECT_THAT(out.output, HasSubstr("usage: qelvar-session"));
}

}  // namespace
