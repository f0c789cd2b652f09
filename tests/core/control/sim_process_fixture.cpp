/*
 * Runs a simulator program as a child process, keeps the first line it prints, and ends it with
 * SIGTERM. The child's pid passes from start() into one object and on through moves; -1 marks an
 * object with no process, so a child is stopped and reaped by its last owner.
 */
#include "sim_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace qel::test {

std::string binDir() { return QELVAR_BIN_DIR; }

std::optional<SimProcess> SimProcess::start(const std::string& program, const std::vector<std::string>& args,
                                            std::string& why, std::chrono::milliseconds firstLineWait) {
    int out[2];
    // The child's copy on standard output lacks the close-on-exec flag and so survives the exec.
    if (pipe2(out, O_CLOEXEC) != 0) {
        why = "pipe failed";
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const std::string path = binDir() + "/" + program;
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this write end left open, read() would never report the end of output after the child
    // exits.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        why = "cannot start " + path;
        return std::nullopt;
    }
    // The first line, or the end of output when the process prints nothing.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + firstLineWait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                 std::chrono::steady_clock::now());
        // The cast truncates: 0.8 ms left counts as 0 and ends the wait, keeping what has come so
        // far.
        if (left.count() <= 0) break;
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, int(left.count())) <= 0) break;
        char c = 0;
        if (read(out[0], &c, 1) != 1 || c == '\n') break;
        line.push_back(c);
    }
    close(out[0]);
    int status = 0;
    // WNOHANG gives 0 while the child runs, so a silent but living program counts as started.
    if (waitpid(pid, &status, WNOHANG) == pid) {
        why = program + " ended at once: " + line;
        return std::nullopt;
    }
    return SimProcess(pid, line);
}

SimProcess::SimProcess(SimProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), firstLine_(std::move(other.firstLine_)) {}

SimProcess& SimProcess::operator=(SimProcess&& other) noexcept {
    if (this != &other) {
        // Comes first, as the old pid is overwritten next.
        stop();
        pid_ = std::exchange(other.pid_, -1);
        firstLine_ = std::move(other.firstLine_);
    }
    return *this;
}

SimProcess::~SimProcess() { stop(); }

void SimProcess::stop() {
    // kill() with 0 or -1 would signal whole groups of processes.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Blocks until the child ends; one held by SIGSTOP takes the SIGTERM only once continued.
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::optional<int> SimProcess::tcpPort() const {
    const std::string prefix = "listening on 127.0.0.1:";
    if (firstLine_.rfind(prefix, 0) != 0) return std::nullopt;
    return std::stoi(firstLine_.substr(prefix.size()));
}

}  // namespace qel::test
