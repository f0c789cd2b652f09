#include "tests/support/slowed_process.h"

#include <csignal>

namespace qel::test {

SlowedProcess::SlowedProcess(pid_t pid, std::chrono::milliseconds running, std::chrono::milliseconds stopped)
    : pid_(pid), thread_([this, running, stopped] { turns(running, stopped); }) {}

SlowedProcess::~SlowedProcess() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SlowedProcess::turns(std::chrono::milliseconds running, std::chrono::milliseconds stopped) {
    std::unique_lock lock(mutex_);
    while (!ending_ && pid_ > 0) {
        ::kill(pid_, SIGSTOP);
        wake_.wait_for(lock, stopped, [this] { return ending_; });
        ::kill(pid_, SIGCONT);
        if (ending_) break;
        wake_.wait_for(lock, running, [this] { return ending_; });
    }
}

}  // namespace qel::test
