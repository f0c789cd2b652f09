// A process made slow from outside, as a target behind a slow link is: it is
// stopped (SIGSTOP) and continued (SIGCONT) in turns from a thread of the
// test until the helper goes, which leaves it running. Or held still, as a
// target that has not answered yet, until released.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qel::test {

// The state letter of /proc/<pid>/stat ('T' stopped, 'Z' ended and not yet
// reaped), which follows the parenthesised name; '?' for no such process.
char processState(pid_t pid);

class SlowedProcess {
public:
    // `running` out of every `running` + `stopped`.
    SlowedProcess(pid_t pid, std::chrono::milliseconds running, std::chrono::milliseconds stopped);
    ~SlowedProcess();
    SlowedProcess(const SlowedProcess&) = delete;
    SlowedProcess& operator=(const SlowedProcess&) = delete;

    // Until the process is held stopped (at most 5 s), so that the next
    // exchange with it surely waits in the link's pump.
    static void waitUntilHeld(pid_t pid);

private:
    void turns(std::chrono::milliseconds running, std::chrono::milliseconds stopped);

    pid_t pid_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool ending_ = false;
    std::thread thread_;
};

// Stopped from its construction until released, and released whatever
// happens to the test.
class HeldProcess {
public:
    explicit HeldProcess(pid_t pid);
    ~HeldProcess() { release(); }
    HeldProcess(const HeldProcess&) = delete;
    HeldProcess& operator=(const HeldProcess&) = delete;

    void release();

private:
    pid_t pid_;
};

// Stopped (SIGSTOP) from its construction until released, and released at
// the latest after `limit`, so that a call that waits on the stopped process
// for ever still ends. Constructed once the process is seen stopped.
class StallAtMost {
public:
    StallAtMost(pid_t pid, std::chrono::milliseconds limit);
    ~StallAtMost() { release(); }
    StallAtMost(const StallAtMost&) = delete;
    StallAtMost& operator=(const StallAtMost&) = delete;

    void release();

private:
    HeldProcess held_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool released_ = false;
    std::thread watchdog_;
};

}  // namespace qel::test
