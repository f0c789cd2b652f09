// Test helpers for work split across processes: a forked child running a
// function, a pipe to step the two sides in order, and a private IPC scope so
// that tests running in parallel never share a named object.
#pragma once

#include "platform/ipc/ipc_name.h"
#include "tests/support/child_end.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace qel::testing {

// A one-way signal between the two sides of a fork.
class StepPipe {
public:
    StepPipe() {
        if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
    }
    ~StepPipe() {
        for (int fd : fds_)
            if (fd >= 0) ::close(fd);
    }
    StepPipe(const StepPipe&) = delete;
    StepPipe& operator=(const StepPipe&) = delete;

    void post(char c = '!') const { (void)!write(fds_[1], &c, 1); }
    // The next character posted, or 0 when none came within timeOut.
    char await(std::chrono::milliseconds timeOut = std::chrono::seconds(5)) const {
        pollfd p{fds_[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(timeOut.count())) != 1) return 0;
        char c = 0;
        return read(fds_[0], &c, 1) == 1 ? c : 0;
    }

private:
    int fds_[2];
};

// A forked child that runs body and leaves with its result. A child still
// running when the object goes is killed, so a failing test never leaves one.
class ChildProcess {
public:
    explicit ChildProcess(const std::function<int()>& body) {
        pid_ = fork();
        if (pid_ == 0) _exit(body());
    }
    ~ChildProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The child's exit code, -1 when it did not exit normally, or did not
    // end within the bound (a failure, and the child killed).
    int wait(std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        if (pid_ <= 0) return -1;
        const auto end = qel::test::waitForChild(std::exchange(pid_, -1), limit);
        if (!end.ended) ADD_FAILURE() << end.said;
        return end.exitCode();
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// Gives this test process IPC names of its own.
inline std::string usePrivateIpcScope() {
    std::string scope = "t" + std::to_string(getpid());
    setenv(qel::ipc::kScopeVariable, scope.c_str(), 1);
    return scope;
}

// Objects of this process's scope still present in /dev/shm.
inline std::vector<std::string> leftoverIpcObjects() {
    const std::string prefix = "qelvar." + std::to_string(geteuid()) + "." +
                               std::string(std::getenv(qel::ipc::kScopeVariable)) + ".";
    std::vector<std::string> found;
    if (DIR* dir = opendir("/dev/shm")) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name.rfind(prefix, 0) == 0) found.push_back(name);
        }
        closedir(dir);
    }
    return found;
}

}  // namespace qel::testing
