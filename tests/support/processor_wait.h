// How long the calling thread has waited for a processor while ready to run
// (the kernel's run-queue wait of that thread), from a point on: what a busy
// machine adds to a call made on that thread, which a time-out of the call
// does not count for it. A bound on the call's time less that wait holds
// whatever the load; on a kernel that keeps no such count the wait reads as
// none.
//
// Only the caller's own wait is taken off: other threads of the process (a
// peer thread of the test, busy loops) may wait for a processor all the
// while that the caller sleeps or works, and their waits added together can
// come to more than the call lasted. Nor is more ever taken off than the
// call lasted.
#pragma once

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

namespace qel::test {

class ProcessorWait {
public:
    using Clock = std::chrono::steady_clock;

    ProcessorWait() : thread_(static_cast<pid_t>(::syscall(SYS_gettid))), from_(waited(thread_)) {}

    // What the thread that made this one has waited since, at most the time
    // since it was made.
    std::chrono::nanoseconds total() const { return split().wait; }

    // The time since this one was made less that wait: never below zero.
    std::chrono::nanoseconds running() const {
        const auto s = split();
        return s.lasted - s.wait;
    }

private:
    struct Split {
        std::chrono::nanoseconds lasted;
        std::chrono::nanoseconds wait;
    };
    Split split() const {
        const auto wait = std::max(waited(thread_) - from_, std::chrono::nanoseconds{});
        const auto lasted = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_);
        return {lasted, std::min(wait, lasted)};
    }
    // Time on a processor, then time waiting for one, in nanoseconds.
    static std::chrono::nanoseconds waited(pid_t thread) {
        std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/schedstat");
        unsigned long long running = 0;
        unsigned long long waiting = 0;
        if (!(stat >> running >> waiting)) return {};
        return std::chrono::nanoseconds(static_cast<long long>(waiting));
    }

    pid_t thread_;
    Clock::time_point start_ = Clock::now();
    std::chrono::nanoseconds from_;
};

}  // namespace qel::test
