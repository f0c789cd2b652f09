// The terminal session ended by a signal at its prompt, as people end it:
// Ctrl+C typed on its terminal, or the program reading its output gone
// (`... | head -3`). It leaves nothing in $TMPDIR (its copy of the settings
// included), its simulated target ends with it, and its status is the
// signal's, as before.
#include "platform/system/temporary_files.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace qel::session {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 60s;

class EndingSignal : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(tmp());
        std::filesystem::create_directories(folder_.path() / "config");
        std::ofstream(settings()) << "[OTHER]\nTimeOut=5\n";
    }

    std::filesystem::path tmp() const { return folder_.path() / "tmp"; }
    std::filesystem::path settings() const { return folder_.path() / "mine.ini"; }

    // In the child: the session at its prompt over the user's settings,
    // with $TMPDIR of this test's own.
    [[noreturn]] void execSession() const {
        ::setenv("TMPDIR", tmp().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder_.path() / "config").c_str(), 1);
        const std::string program = QELVAR_BIN_DIR "/qelvar-session";
        ::execl(program.c_str(), "qelvar-session", "--interactive", "--settings", settings().c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }

    // What `fd` gives until `done` holds for all of it, or the wait ends.
    static std::string readUntil(int fd, const std::function<bool(const std::string&)>& done) {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        while (!done(text) && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 100) != 1) continue;
            char buffer[4096];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return text;
    }

    static bool atPrompt(const std::string& text) {
        return text.find("listening on") != std::string::npos && text.find_last_not_of(" \r\n") != std::string::npos &&
               text[text.find_last_not_of(" \r\n")] == '>';
    }

    // The simulated target's port, from its "listening on 127.0.0.1:N" line.
    static int simulatorPort(const std::string& text) {
        const auto at = text.find("listening on 127.0.0.1:");
        if (at == std::string::npos) return 0;
        return std::atoi(text.c_str() + at + std::string("listening on 127.0.0.1:").size());
    }

    static bool listening(int port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return connected;
    }

    // The simulator stopped listening within the wait.
    static bool simulatorEnded(int port) {
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        while (listening(port)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    // The child's status once it ended; nothing (and it is killed) when it
    // did not end within the wait.
    static std::optional<int> ended(pid_t child) {
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        int status = 0;
        while (::waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                return std::nullopt;
            }
            std::this_thread::sleep_for(10ms);
        }
        return status;
    }

    std::string leftInTmp() const {
        std::string left;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tmp()))
            left += entry.path().lexically_relative(tmp()).string() + " ";
        return left;
    }

    system::TemporaryFolder folder_{"qelvar-ending-"};
};

TEST_F(EndingSignal, CtrlCAtThePromptLeavesNothingBehind) {
    int terminal = -1;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) execSession();
    const std::string shown = readUntil(terminal, atPrompt);
    ASSERT_TRUE(atPrompt(shown)) << shown;
    ASSERT_FALSE(leftInTmp().empty()) << "the session made no working folder";
    // Typed as a person types it: the terminal sends SIGINT.
    ASSERT_EQ(::write(terminal, "\x03", 1), 1);
    const auto status = ended(child);
    ::close(terminal);
    ASSERT_TRUE(status) << "the session did not end";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGINT) << "status " << *status;
    EXPECT_EQ(leftInTmp(), "");
    EXPECT_TRUE(simulatorEnded(simulatorPort(shown)));
}

TEST_F(EndingSignal, ABrokenPipeLeavesNothingBehind) {
    int input[2];
    int output[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(input[0], STDIN_FILENO);
        ::dup2(output[1], STDOUT_FILENO);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDERR_FILENO);
        // As from a shell: a broken pipe ends the program.
        ::signal(SIGPIPE, SIG_DFL);
        execSession();
    }
    ::close(input[0]);
    ::close(output[1]);
    ASSERT_EQ(::write(input[1], "help\n", 5), 5);
    // `head -3`: three lines read, then gone.
    const std::string shown = readUntil(output[0], [](const std::string& text) {
        return text.find("listening on") != std::string::npos &&
               std::count(text.begin() + static_cast<long>(text.find("listening on")), text.end(), '\n') >= 3;
    });
    ::close(output[0]);
    // The next output finds nobody reading.
    const auto previous = ::signal(SIGPIPE, SIG_IGN);
    (void)!::write(input[1], "help\n", 5);
    ::signal(SIGPIPE, previous);
    const auto status = ended(child);
    ::close(input[1]);
    ASSERT_TRUE(status) << "the session did not end";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGPIPE) << "status " << *status;
    EXPECT_EQ(leftInTmp(), "");
    ASSERT_GT(simulatorPort(shown), 0) << shown;
    EXPECT_TRUE(simulatorEnded(simulatorPort(shown)));
}

}  // namespace
}  // namespace qel::session
