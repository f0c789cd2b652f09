#include "tests/support/child_end.h"
// What scripts/run builds before it runs: the programs it starts and the
// libraries and files they load, and nothing of the tests, for the terminal
// session nothing of the desktop either; and how it shows that build,
// through scripts/build-progress, on a terminal and through a pipe, from the
// build tool's own output, from its first line on before the first step
// has ended, with the steps ahead and the first build's time only when a
// build of that size is ahead.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kBuild = fs::path(QELVAR_BIN_DIR).parent_path();

std::string output(const std::string& command) {
    std::string text;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    ::pclose(pipe);
    return text;
}

// Every file the build of the target reads or makes, by its path in the
// build folder: the target's own inputs (ninja's query) and all that they
// are made from (its inputs tool, which leaves the target's own out).
std::set<std::string> runInputs(const std::string& target = "run_programs") {
    std::set<std::string> inputs;
    const std::string in = "cd '" + kBuild.string() + "' && ";
    std::istringstream lines(output(in + "ninja -t inputs " + target + " && ninja -t query " + target));
    for (std::string line; std::getline(lines, line);) {
        const auto first = line.find_first_not_of(' ');
        if (first == std::string::npos || line.back() == ':') continue;
        inputs.insert(line.substr(first));
    }
    return inputs;
}

// The libraries the definition file names ("libqelvardll.so").
std::set<std::string> librariesNamedBy(const fs::path& definition) {
    std::ifstream in(definition);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    std::set<std::string> names;
    const std::regex library(R"(([A-Za-z0-9_.-]+\.so)\b)");
    for (std::sregex_iterator it(all.begin(), all.end(), library), end; it != end; ++it) names.insert((*it)[1]);
    return names;
}

TEST(RunBuild, BuildsWhatTheRunStartsAndLoadsAndNoTestBenchmarkOrFuzzTarget) {
    if (::system("command -v ninja >/dev/null") != 0) GTEST_SKIP() << "the build tool ninja is not on the path";
    const std::set<std::string> inputs = runInputs();
    ASSERT_FALSE(inputs.empty()) << "ninja listed nothing for run_programs in " << kBuild;
    for (const char* program : {"bin/qelvar", "bin/qelvar-session", "bin/qelvarsim", "bin/qelvar-automation"})
        EXPECT_EQ(inputs.count(program), 1u) << program;
    const std::set<std::string> libraries = librariesNamedBy(fs::path(QELVAR_BIN_DIR) / "dulosim.def");
    EXPECT_GE(libraries.size(), 4u) << "the definition file names the core, GUI, transport and add-in libraries";
    for (const std::string& library : libraries) EXPECT_EQ(inputs.count("lib/" + library), 1u) << library;
    // The simulator's firmware files, which it serves to a firmware download.
    EXPECT_EQ(inputs.count("simtarget/qelvarsim_firmware_files"), 1u);
    // Configured beside the programs rather than built.
    for (const char* file : {"dulosim.def", "dulosim.mcu"}) EXPECT_TRUE(fs::exists(fs::path(QELVAR_BIN_DIR) / file));
    for (const std::string& input : inputs) {
        const bool tests = input.rfind("tests/", 0) == 0 || input.rfind("bench/", 0) == 0 ||
                           input.rfind("fuzz/", 0) == 0 || input.rfind("lib/test/", 0) == 0;
        const bool program = input.rfind("bin/", 0) == 0;
        EXPECT_FALSE(tests) << input;
        if (program) {
            EXPECT_TRUE(input == "bin/qelvar" || input == "bin/qelvar-session" || input == "bin/qelvarsim" ||
                        input == "bin/qelvar-automation")
                << "the run builds a program it does not start: " << input;
        }
    }
}

// The terminal session's build: the session, the simulator with its
// firmware files and the three libraries the session loads; no other
// program, and not the desktop's add-in windows or macro engine, which only
// the desktop loads.
TEST(RunBuild, TheTerminalSessionBuildsNothingOfTheDesktop) {
    if (::system("command -v ninja >/dev/null") != 0) GTEST_SKIP() << "the build tool ninja is not on the path";
    const std::set<std::string> inputs = runInputs("session_programs");
    ASSERT_FALSE(inputs.empty()) << "ninja listed nothing for session_programs in " << kBuild;
    for (const char* needed : {"bin/qelvar-session", "bin/qelvarsim", "lib/libqelvardll.so", "lib/libparlex.so",
                               "lib/libqelvargui.so", "simtarget/qelvarsim_firmware_files"})
        EXPECT_EQ(inputs.count(needed), 1u) << needed;
    for (const std::string& input : inputs) {
        EXPECT_FALSE(input.rfind("tests/", 0) == 0 || input.rfind("bench/", 0) == 0 || input.rfind("fuzz/", 0) == 0 ||
                     input.rfind("lib/test/", 0) == 0)
            << input;
        if (input.rfind("bin/", 0) == 0) {
            EXPECT_TRUE(input == "bin/qelvar-session" || input == "bin/qelvarsim") << input;
        }
    }
    for (const char* desktopOnly : {"lib/libqelvarRTOSWin.so", "lib/libqelvarGuiIoWin.so", "lib/libqelvarYBEngine.so"})
        EXPECT_EQ(inputs.count(desktopOnly), 0u) << desktopOnly;
}

struct Shown {
    std::string err;  // what the filter wrote on standard error
    int status = -1;
};

fs::path sample(const std::string& name, const std::string& text) {
    const fs::path file = fs::temp_directory_path() / ("qelvar-run-build-" + std::to_string(::getpid()) + "-" + name);
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

const std::string kFilter = std::string(QELVAR_SOURCE_DIR) + "/scripts/build-progress";

// The filter with its standard error on a pipe; `words` follow the folder.
Shown piped(const fs::path& input, const std::string& words = "") {
    Shown shown;
    const std::string command =
        "'" + kFilter + "' build " + words + " < '" + input.string() + "' 2>&1 >/dev/null";
    shown.err = output(command);
    shown.status = 0;
    return shown;
}

// The filter with its standard error on a pseudo-terminal, as in a person's
// terminal.
Shown onATerminal(const fs::path& input) {
    Shown shown;
    int master = -1;
    winsize size{};
    size.ws_col = 100;
    size.ws_row = 30;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) return shown;
    if (child == 0) {
        const int in = ::open(input.c_str(), O_RDONLY);
        const int out = ::open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0) ::_exit(120);
        ::execl("/bin/bash", "bash", kFilter.c_str(), "build", static_cast<char*>(nullptr));
        ::_exit(121);
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got > 0) {
            shown.err.append(buffer, std::size_t(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // EIO once the child has gone
        }
    }
    ::close(master);
    const auto end = qel::test::waitForChild(child, std::chrono::seconds(60));
    if (!end.ended) ADD_FAILURE() << end.said;
    shown.status = end.exitCode();
    return shown;
}

const std::string kUpToDate = "[0/2] Re-checking globbed directories...\nninja: no work to do.\n";
const std::string kBuilt =
    "[0/2] Re-checking globbed directories...\n"
    "[1/3] Building CXX object simtarget/CMakeFiles/qelvarsim.dir/Unity/unity_0_cxx.cxx.o\n"
    "[2/3] Building CXX object session/CMakeFiles/qelvar-session.dir/main.cpp.o\n"
    "session/main.cpp:12:1: warning: a compiler's message\n"
    "[3/3] Linking CXX executable bin/qelvarsim\n";
const std::string kBanner = "scripts/run: building what the run needs into build/";

TEST(RunBuild, NothingIsShownWhenNothingWasBuilt) {
    const fs::path input = sample("up-to-date", kUpToDate);
    EXPECT_EQ(piped(input).err, "");
    const Shown terminal = onATerminal(input);
    EXPECT_EQ(terminal.status, 0);
    EXPECT_EQ(terminal.err, "");
    fs::remove(input);
}

TEST(RunBuild, ThroughAPipeEachStepIsALineOfItsOwn) {
    const fs::path input = sample("piped", kBuilt);
    const Shown shown = piped(input);
    EXPECT_EQ(shown.err.rfind(kBanner, 0), 0u) << shown.err;
    const std::string steps = shown.err.substr(shown.err.find('\n') + 1);
    EXPECT_EQ(steps, kBuilt.substr(kBuilt.find('\n') + 1));
    fs::remove(input);
}

TEST(RunBuild, OnATerminalOneLineIsUpdatedInPlaceAndMessagesStay) {
    const fs::path input = sample("terminal", kBuilt);
    const Shown shown = onATerminal(input);
    EXPECT_EQ(shown.status, 0);
    // The terminal turns each line end into CR LF.
    EXPECT_EQ(shown.err.rfind(kBanner, 0), 0u) << shown.err;
    const std::string steps = shown.err.substr(shown.err.find('\n') + 1);
    EXPECT_EQ(steps,
              "\r\033[K[1/3] Building CXX object simtarget/CMakeFiles/qelvarsim.dir/Unity/unity_0_cxx.cxx.o"
              "\r\033[K[2/3] Building CXX object session/CMakeFiles/qelvar-session.dir/main.cpp.o\r\n"
              "session/main.cpp:12:1: warning: a compiler's message\r\n"
              "\r\033[K[3/3] Linking CXX executable bin/qelvarsim\r\n");
    fs::remove(input);
}

// The first line names the steps ahead, and the first build's time when a
// build of at least half the whole target's steps is ahead, or the
// desktop's own part after the session's build; never a time for a few
// steps, an unknown target or a count that is no number. A count the dry
// run did not give is the build tool's own, from its first status line.
TEST(RunBuild, TheFirstBuildsTimeIsSaidOnlyWhenABuildThatLongIsAhead) {
    const auto steps = [](int ahead) {
        std::string text = "[0/2] Re-checking globbed directories...\n";
        for (int i = 1; i <= 2; ++i)
            text += "[" + std::to_string(i) + "/" + std::to_string(ahead) + "] Building CXX object x.o\n";
        return text;
    };
    const std::string busy = " on 2 idle cores without the compiler cache, up to six times that on a busy machine)";
    const struct {
        const char* words;  // the target, the steps ahead and the whole build's (and the session's two)
        int ahead;          // in the build tool's status lines
        std::string said;   // after the banner, up to the line's end
    } cases[] = {
        {"session_programs 60 60", 60, " (60 steps: 3 to 5 minutes" + busy},
        {"session_programs 30 60", 30, " (30 steps: 3 to 5 minutes" + busy},
        {"session_programs 29 60", 29, " (29 steps)"},
        {"session_programs 1 60", 1, " (1 step)"},
        {"run_programs 90 90", 90, " (90 steps: 4 to 7 minutes" + busy},
        // The desktop's own part, after the session's build.
        {"run_programs 22 75 0 53", 22, " (22 steps: 1 to 2 minutes" + busy},
        {"run_programs 11 75 0 53", 11, " (11 steps: 1 to 2 minutes" + busy},
        {"run_programs 10 75 0 53", 10, " (10 steps)"},
        {"run_programs 36 75 27 53", 36, " (36 steps)"},
        {"run_programs 22 75 0 0", 22, " (22 steps)"},
        {"run_programs 22 75 0 75", 22, " (22 steps)"},
        {"other_target 60 60", 60, " (60 steps)"},
        {"session_programs 60 0", 60, " (60 steps)"},
        {"session_programs 60 -1", 60, " (60 steps)"},
        {"session_programs 60 4294967296", 60, " (60 steps)"},
        {"session_programs 60 many", 60, " (60 steps)"},
        {"session_programs unknown 60", 60, " (60 steps: 3 to 5 minutes" + busy},
        {"session_programs 0 60", 60, " (60 steps: 3 to 5 minutes" + busy},
        {"", 60, " (60 steps)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.words) + ", " + std::to_string(c.ahead) + " ahead");
        const fs::path input = sample("estimate", steps(c.ahead));
        const Shown shown = piped(input, c.words);
        EXPECT_EQ(shown.err.substr(0, shown.err.find('\n')), kBanner + c.said);
        fs::remove(input);
    }
}

// Told the steps ahead, the filter says what is built before the build tool
// has written a line: the tool writes a step's line once the step has
// ended, and the first may take half a minute. Told that nothing is ahead,
// it waits for the tool's lines and says nothing while none comes.
TEST(RunBuild, TheFirstLineComesBeforeTheFirstStepHasEnded) {
    const struct {
        std::vector<std::string> words;
        std::string said;  // the first line, "" for none before the input ends
    } cases[] = {
        {{"run_programs", "22", "75", "0", "53"},
         kBanner + " (22 steps: 1 to 2 minutes on 2 idle cores without the compiler cache, up to six times that on a "
                   "busy machine)\n"},
        {{"session_programs", "3", "53"}, kBanner + " (3 steps)\n"},
        {{"session_programs", "0", "53"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.front() + " " + c.words[1]);
        int in[2];
        int err[2];
        ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
        std::vector<std::string> words{"bash", kFilter, "build"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int out = ::open("/dev/null", O_WRONLY);
            if (out < 0 || ::dup2(in[0], 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err[1], 2) < 0) ::_exit(120);
            ::execv("/bin/bash", argv.data());
            ::_exit(121);
        }
        ::close(in[0]);
        ::close(err[1]);
        // What the filter says while the build tool has written nothing: up
        // to its first line's end, or 30 s of silence for a filter that
        // says nothing (or waits for input first).
        std::string said;
        bool silent = false;
        while (said.find('\n') == std::string::npos) {
            pollfd watch{err[0], POLLIN, 0};
            const int ready = ::poll(&watch, 1, c.said.empty() ? 2000 : 30000);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) {
                silent = true;
                break;
            }
            char buffer[512];
            const ssize_t got = ::read(err[0], buffer, sizeof buffer);
            if (got <= 0) break;
            said.append(buffer, std::size_t(got));
        }
        // The build tool ends without a line: nothing more is said.
        ::close(in[1]);
        char buffer[512];
        for (ssize_t got; (got = ::read(err[0], buffer, sizeof buffer)) > 0;) said.append(buffer, std::size_t(got));
        ::close(err[0]);
        const auto end = qel::test::waitForChild(child, std::chrono::seconds(60));
        ASSERT_TRUE(end.ended) << end.said;
        const int status = end.status;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        if (c.said.empty()) {
            EXPECT_TRUE(silent) << said;
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(said, c.said) << (silent ? "nothing came in 30 s before the build tool wrote a line" : "");
        }
    }
}

}  // namespace
