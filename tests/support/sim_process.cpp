#include "tests/support/sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <csignal>
#include <thread>
#include <utility>

extern char** environ;

namespace qel::test {
namespace {

int statusOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// The first line, or what came before the end of output or of the wait.
std::string readFirstLine(int fd, std::chrono::milliseconds wait) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0) break;
        char c = 0;
        if (::read(fd, &c, 1) != 1 || c == '\n') break;
        line.push_back(c);
    }
    return line;
}

}  // namespace

std::string binDir() { return QELVAR_BIN_DIR; }

std::optional<SimProcess> SimProcess::launch(const std::string& program, const std::vector<std::string>& args,
                                             std::string& why, std::chrono::milliseconds firstLineWait) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        why = "pipe failed";
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const std::string path = binDir() + "/" + program;
    // The simulator tells its SIMx links apart by the name it was started as.
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // In a process group of its own: a test holds its simulator still as a
    // stalled target, and the kernel hangs up on a process group that has
    // a stopped member when the group loses its last parent outside it (a
    // run of the tests started in the background by a shell that ends),
    // which the simulator takes as its end.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        why = "cannot start " + path;
        return std::nullopt;
    }
    SimProcess process(pid, readFirstLine(out[0], firstLineWait));
    ::close(out[0]);
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
        process.pid_ = -1;
        process.exitStatus_ = statusOf(status);
    }
    return process;
}

std::optional<SimProcess> SimProcess::start(const std::string& program, const std::vector<std::string>& args,
                                            std::string& why, std::chrono::milliseconds firstLineWait) {
    auto process = launch(program, args, why, firstLineWait);
    if (process && process->exitStatus_) {
        why = program + " ended at once: " + process->firstLine_;
        return std::nullopt;
    }
    return process;
}

SimProcess::SimProcess(SimProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      exitStatus_(std::exchange(other.exitStatus_, std::nullopt)),
      firstLine_(std::move(other.firstLine_)) {}

SimProcess& SimProcess::operator=(SimProcess&& other) noexcept {
    if (this != &other) {
        stop();
        pid_ = std::exchange(other.pid_, -1);
        exitStatus_ = std::exchange(other.exitStatus_, std::nullopt);
        firstLine_ = std::move(other.firstLine_);
    }
    return *this;
}

SimProcess::~SimProcess() { stop(); }

void SimProcess::stop() {
    if (pid_ > 0 && terminate() < 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

int SimProcess::terminate(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return exitStatus_.value_or(-1);
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            exitStatus_ = statusOf(status);
            return *exitStatus_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
}

std::optional<int> SimProcess::tcpPort() const {
    const std::string_view prefix = "listening on 127.0.0.1:";
    if (firstLine_.rfind(prefix, 0) != 0) return std::nullopt;
    const char* begin = firstLine_.data() + prefix.size();
    const char* end = firstLine_.data() + firstLine_.size();
    int port = 0;
    const auto [rest, ec] = std::from_chars(begin, end, port);
    if (ec != std::errc() || port <= 0 || port > 65535) return std::nullopt;
    // The port again as the settings store it: " (A585)".
    char stored[16];
    std::snprintf(stored, sizeof stored, " (%X)", static_cast<unsigned>(port));
    if (std::string_view(rest, static_cast<std::size_t>(end - rest)) != stored) return std::nullopt;
    return port;
}

}  // namespace qel::test
