// scripts/fuzz-run over a stand-in for a libFuzzer program
// (fake_fuzz_engine.cpp), run as a person runs it: in a process group of
// its own, which a Ctrl-C reaches whole. Each way a fuzzer ends is told
// apart: a clean run, a hang (reported with its input well within a minute,
// not after libFuzzer's default of twenty), a fault, an interruption, and an
// end without a report, which shows where the log gives its reason.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Ended {
    std::optional<int> status;  // the exit status; none when it ended otherwise or not in time
    std::string output;         // what the person sees, both streams
    std::chrono::steady_clock::duration took{};
};

class FuzzRunScript : public ::testing::Test {
protected:
    void SetUp() override {
        std::string folder = (fs::temp_directory_path() / "qelvar-fuzz-run-XXXXXX").string();
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        folder_ = folder;
        fs::create_directory(temporary());
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path faults() const { return folder_ / "faults"; }
    fs::path ready() const { return folder_ / "ready"; }
    // The runner's $TMPDIR: whatever it and the programs it starts make
    // there is theirs to remove, however the run ends.
    fs::path temporary() const { return folder_ / "tmp"; }

    // The runner over the stand-in behaving as `how`; `meanwhile` gets the
    // process group while it runs. A run still going after `bound` is ended.
    Ended run(const char* how, const std::function<void(pid_t)>& meanwhile = {}, std::chrono::seconds bound = 90s,
              const char* seconds = "1") {
        const fs::path output = folder_ / "output";
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setpgid(0, 0);
            std::signal(SIGINT, SIG_DFL);
            const int fd = ::creat(output.c_str(), 0600);
            if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0) ::_exit(120);
            ::setenv("TMPDIR", temporary().c_str(), 1);
            ::setenv("QELVAR_FAKE_FUZZER", how, 1);
            ::setenv("QELVAR_FAKE_FUZZER_READY", ready().c_str(), 1);
            ::setenv("QELVAR_FUZZ_SECONDS", seconds, 1);
            ::execl("/bin/bash", "bash", QELVAR_SOURCE_DIR "/scripts/fuzz-run", faults().c_str(), QELVAR_FAKE_FUZZER,
                    static_cast<char*>(nullptr));
            ::_exit(121);
        }
        Ended ended;
        if (pid < 0) return ended;
        ::setpgid(pid, pid);
        if (meanwhile) meanwhile(pid);
        int status = 0;
        for (;; std::this_thread::sleep_for(50ms)) {
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                if (WIFEXITED(status)) ended.status = WEXITSTATUS(status);
                break;
            }
            if (done < 0 || std::chrono::steady_clock::now() - start > bound) {
                ::kill(-pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
        }
        ended.took = std::chrono::steady_clock::now() - start;
        ended.output = contents(output);
        for (const auto& left : fs::directory_iterator(temporary())) {
            ADD_FAILURE() << "the run left " << left.path().filename() << " in its $TMPDIR";
            fs::remove_all(left.path());
        }
        return ended;
    }

    // The folders the runner kept for faults, and their files.
    std::vector<fs::path> kept() const {
        std::vector<fs::path> files;
        if (!fs::is_directory(faults())) return files;
        for (const auto& folder : fs::directory_iterator(faults()))
            for (const auto& file : fs::directory_iterator(folder.path())) files.push_back(file.path());
        return files;
    }

    fs::path keptNamed(const std::string& start) const {
        for (const fs::path& file : kept())
            if (file.filename().string().rfind(start, 0) == 0) return file;
        return {};
    }

    fs::path folder_;
};

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(FuzzRunScript, ACleanRunPrintsItsRunsAndCoverageAndKeepsNothing) {
    const Ended ended = run("pass");
    EXPECT_EQ(ended.status, 0) << ended.output;
    EXPECT_TRUE(holds(ended.output, "fuzz: fuzz_fake_engine 1s, 1234 runs, cov 42")) << ended.output;
    EXPECT_TRUE(kept().empty());
}

TEST_F(FuzzRunScript, AHangIsReportedWithItsInputWithinAMinute) {
    const Ended ended = run("hang", {}, 60s);
    ASSERT_EQ(ended.status, 1) << "still running after a minute, or ended otherwise:\n" << ended.output;
    EXPECT_LT(ended.took, 60s);
    EXPECT_TRUE(holds(ended.output, "ALARM: working on the last Unit for")) << ended.output;
    EXPECT_TRUE(holds(ended.output, "SUMMARY: libFuzzer: timeout")) << ended.output;
    EXPECT_TRUE(holds(ended.output, "fuzz: fuzz_fake_engine found a fault; its log and input are in")) << ended.output;
    const fs::path input = keptNamed("timeout-");
    ASSERT_FALSE(input.empty()) << ended.output;
    EXPECT_EQ(contents(input), "H");
    EXPECT_TRUE(holds(ended.output, input.filename().string())) << ended.output;
}

TEST_F(FuzzRunScript, AFaultShowsTheReportsHeadAndKeepsTheInput) {
    const Ended ended = run("crash");
    EXPECT_EQ(ended.status, 1) << ended.output;
    EXPECT_TRUE(holds(ended.output, "ERROR: AddressSanitizer: heap-buffer-overflow")) << ended.output;
    EXPECT_TRUE(holds(ended.output, "SUMMARY: AddressSanitizer: heap-buffer-overflow")) << ended.output;
    EXPECT_FALSE(holds(ended.output, "Shadow bytes")) << ended.output;
    EXPECT_TRUE(holds(ended.output, "fuzz: fuzz_fake_engine found a fault")) << ended.output;
    EXPECT_EQ(contents(keptNamed("crash-")), "C");
}

// Ctrl-C reaches the whole process group; libFuzzer then ends with 72.
TEST_F(FuzzRunScript, AnInterruptionIsReportedAsSuchNotAsAFault) {
    const Ended ended = run("interrupt", [&](pid_t group) {
        for (int tenths = 0; tenths < 300 && !fs::exists(ready()); ++tenths) std::this_thread::sleep_for(100ms);
        ::kill(-group, SIGINT);
    });
    EXPECT_EQ(ended.status, 130) << ended.output;
    EXPECT_TRUE(holds(ended.output, "fuzz: fuzz_fake_engine was interrupted")) << ended.output;
    EXPECT_FALSE(holds(ended.output, "found a fault")) << ended.output;
    EXPECT_TRUE(kept().empty());
}

TEST_F(FuzzRunScript, AnEndWithoutAReportShowsTheLogsTail) {
    const Ended ended = run("silent");
    EXPECT_EQ(ended.status, 1) << ended.output;
    EXPECT_TRUE(holds(ended.output, "cannot map 17592186044416 bytes of shadow memory: the reason is at the end"))
        << ended.output;
    EXPECT_TRUE(holds(ended.output, "fuzz: fuzz_fake_engine ended with status 1 without a report")) << ended.output;
    EXPECT_FALSE(holds(ended.output, "found a fault")) << ended.output;
    EXPECT_FALSE(keptNamed("fuzz.log").empty());
}

// A hang outside any input is out of the fuzzer's own reach: its per-input
// timeout never starts. Each is ended and reported with its place well
// within a minute, in a run of two minutes as in one of a day.
TEST_F(FuzzRunScript, AHangOutsideAnyInputIsEndedAndReportedWithItsPlaceWithinAMinute) {
    struct Case {
        const char* how;
        const char* seconds;
        const char* place;
        const char* logged;  // a line of the log the report ends with
    };
    const Case cases[] = {
        {"stuck", "120", "hangs before its first input", "INFO: setting up the target"},
        {"between", "120", "hangs between inputs", "INITED"},
        {"at-exit", "86400", "hangs at exit", "Done 1234 runs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " in a run of " + c.seconds + " s");
        const Ended ended = run(c.how, {}, 90s, c.seconds);
        ASSERT_EQ(ended.status, 1) << "not reported as it should be:\n" << ended.output;
        EXPECT_LT(ended.took, 45s);
        EXPECT_TRUE(holds(ended.output, "fuzz: fuzz_fake_engine " + std::string(c.place))) << ended.output;
        EXPECT_TRUE(holds(ended.output, c.logged)) << ended.output;
        EXPECT_FALSE(keptNamed("fuzz.log").empty());
        fs::remove_all(faults());
    }
}

TEST_F(FuzzRunScript, TheRunsLengthIsDecimalSecondsWithinADay) {
    struct Case {
        const char* given;
        const char* runs;  // what the run prints, or nothing when refused
    };
    const Case cases[] = {
        {"010", "fuzz: fuzz_fake_engine 10s,"},
        {"08", "fuzz: fuzz_fake_engine 8s,"},
        {"86400", "fuzz: fuzz_fake_engine 86400s,"},
        {"0", nullptr},
        {"86401", nullptr},
        {"-1", nullptr},
        {"4294967296", nullptr},
        {"18446744073709551616", nullptr},
        {"5s", nullptr},
        {"", "fuzz: fuzz_fake_engine 5s,"},  // unset or empty: the default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("QELVAR_FUZZ_SECONDS=") + c.given);
        const Ended ended = run("pass", {}, 90s, c.given);
        if (c.runs) {
            EXPECT_EQ(ended.status, 0) << ended.output;
            EXPECT_TRUE(holds(ended.output, c.runs)) << ended.output;
        } else {
            EXPECT_EQ(ended.status, 2) << ended.output;
            EXPECT_TRUE(holds(ended.output, "takes a whole number of seconds from 1 to 86400, not '" +
                                                std::string(c.given) + "'"))
                << ended.output;
        }
    }
}

}  // namespace
