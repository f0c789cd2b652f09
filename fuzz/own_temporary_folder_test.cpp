// A run split into its waiting parent and its child, in real processes:
// the run ends as its child ended, also for a caller that ignores SIGCHLD;
// the fuzzing engine's requests to stop reach the child; a parent killed
// outright takes its child with it. This process adopts the orphans, so
// that a child left running is seen and ended, never left behind.
#include "fuzz/own_temporary_folder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct SplitRun {
    pid_t parent = -1;
    pid_t child = -1;
};

// How a process ended (its wait status), or none when it did not within
// the bound.
std::optional<int> endOf(pid_t pid, std::chrono::milliseconds bound = 10s) {
    const auto until = std::chrono::steady_clock::now() + bound;
    for (int status = 0;; std::this_thread::sleep_for(10ms)) {
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) return status;
        if (ended < 0 || std::chrono::steady_clock::now() > until) return std::nullopt;
    }
}

std::string described(const std::optional<int>& status) {
    if (!status) return "still running";
    if (WIFSIGNALED(*status)) return "ended by signal " + std::to_string(WTERMSIG(*status));
    return "ended with status " + std::to_string(WEXITSTATUS(*status));
}

volatile std::sig_atomic_t stopAsked = 0;
void askStop(int) { stopAsked = 1; }

class OwnTemporaryFolder : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }

    void SetUp() override {
        std::string folder = (fs::temp_directory_path() / "qelvar-run-split-XXXXXX").string();
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        folder_ = folder;
    }

    void TearDown() override {
        endLeftovers();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // The last run's processes, if any is still there.
    void endLeftovers() {
        for (const pid_t pid : {run_.child, run_.parent})
            if (pid > 0 && ::kill(pid, SIGKILL) == 0) ::waitpid(pid, nullptr, 0);
        run_ = {};
    }

    // A run from a process that first does `prepare`; its child says its
    // number once `ready` is called, then ends with `body`'s result.
    SplitRun start(const std::function<void()>& prepare, const std::function<int(const std::function<void()>& ready)>& body) {
        int fds[2];
        if (::pipe(fds) != 0) return {};
        const pid_t parent = ::fork();
        if (parent == 0) {
            ::close(fds[0]);
            ::setenv("TMPDIR", folder_.c_str(), 1);
            prepare();
            qel::fuzz::runInOwnTemporaryFolder();
            const pid_t self = ::getpid();
            std::_Exit(body([&] { (void)!::write(fds[1], &self, sizeof self); }));
        }
        ::close(fds[1]);
        run_.parent = parent;
        pollfd p{fds[0], POLLIN, 0};
        pid_t child = -1;
        if (::poll(&p, 1, 10000) == 1 && ::read(fds[0], &child, sizeof child) == sizeof child) run_.child = child;
        ::close(fds[0]);
        return run_;
    }

    // What is left in the shared folder the runs make theirs in.
    std::set<std::string> left() const {
        std::set<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder_, error)) names.insert(entry.path().filename().string());
        return names;
    }

    fs::path folder_;
    SplitRun run_;
};

TEST_F(OwnTemporaryFolder, EndsAsItsChildEndedAlsoWhenTheCallerIgnoresChildren) {
    for (const bool ignored : {false, true}) {
        for (const int code : {0, 3}) {
            const SplitRun run = start([ignored] { std::signal(SIGCHLD, ignored ? SIG_IGN : SIG_DFL); },
                                  [code](const auto& ready) {
                                      ready();
                                      return code;
                                  });
            ASSERT_GT(run.child, 0);
            ASSERT_NE(run.child, run.parent) << "no child was made";
            const auto status = endOf(run.parent);
            EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == code)
                << "SIGCHLD ignored: " << ignored << ", child's status " << code << ": the run " << described(status);
            EXPECT_EQ(left(), std::set<std::string>{});
            endLeftovers();
        }
    }
}

// libFuzzer stops after the current input on SIGUSR1 or SIGUSR2, and on
// SIGINT says what it found first: the child answers, the parent waits.
TEST_F(OwnTemporaryFolder, PassesARequestToStopOnToTheChild) {
    for (const int signal : {SIGUSR1, SIGUSR2, SIGINT}) {
        const SplitRun run = start([] {},
                              [signal](const auto& ready) {
                                  std::signal(signal, askStop);
                                  ready();
                                  for (int i = 0; i < 1000 && !stopAsked; ++i) ::usleep(10000);
                                  return stopAsked ? 7 : 1;
                              });
        ASSERT_GT(run.child, 0);
        ASSERT_EQ(::kill(run.parent, signal), 0);
        const auto status = endOf(run.parent);
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 7)
            << "signal " << signal << ": the run " << described(status) << ", not as its child after stopping";
        // Ended and waited for by its parent, not left running.
        EXPECT_NE(::kill(run.child, 0), 0) << "signal " << signal << ": the child was left running";
        EXPECT_EQ(left(), std::set<std::string>{});
        endLeftovers();
    }
}

TEST_F(OwnTemporaryFolder, AChildEndsWithItsParentKilledOutright) {
    const SplitRun run = start([] {},
                          [](const auto& ready) {
                              ready();
                              ::sleep(30);
                              return 0;
                          });
    ASSERT_GT(run.child, 0);
    ASSERT_EQ(::kill(run.parent, SIGKILL), 0);
    ASSERT_TRUE(endOf(run.parent));
    const auto status = endOf(run.child);
    EXPECT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL) << "the orphaned child " << described(status);
}

}  // namespace
