// The end of a child process a test started, waited for within a bound: a
// child that does not end in time (a wait of its own with no end, a signal
// it ignores because the test was started ignoring it) is killed, and the
// test fails saying which child did not end, and after how long, instead of
// waiting for ever.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace qel::test {

struct ChildEnd {
    bool ended = false;  // false: not within the bound, and killed
    int status = 0;      // as waitpid gives it, when it ended
    // The exit code; -1 when it was ended by a signal or did not end.
    int exitCode() const { return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
    // How it ended, for a failure's message.
    std::string said;
};

// Waits at most `limit` for the child `pid` (of this process) to end, and
// reaps it.
inline ChildEnd waitForChild(pid_t pid, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    ChildEnd end;
    const auto reaped = [&] {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) != pid) return false;
        end.ended = true;
        end.status = status;
        end.said = WIFEXITED(status) ? "child " + std::to_string(pid) + " ended with " +
                                           std::to_string(WEXITSTATUS(status))
                                     : "child " + std::to_string(pid) + " ended by signal " +
                                           std::to_string(WTERMSIG(status));
        return true;
    };
    // The end is told by the process's descriptor where the kernel has one,
    // else looked for every millisecond.
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    while (!reaped()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
            end.said = "child " + std::to_string(pid) + " did not end within " + std::to_string(limit.count()) +
                       " ms and was killed";
            break;
        }
        if (fd >= 0) {
            pollfd ready{fd, POLLIN, 0};
            ::poll(&ready, 1, static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), 1000)));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (fd >= 0) ::close(fd);
    return end;
}

}  // namespace qel::test
