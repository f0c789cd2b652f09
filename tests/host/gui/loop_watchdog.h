// Ends the test's process, saying what the case waited for, when the event
// loop it runs has not returned within its bound. Work that loops below the
// loop is beyond every timer of the test: QApplication::exit only asks the
// loops to end, and a loop that never returns to its own never does.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace qel::host::test {

class LoopWatchdog {
public:
    // `status`: the process's exit status when the bound runs out.
    LoopWatchdog(std::chrono::milliseconds limit, std::string waitingFor, int status)
        : waitingFor_(std::move(waitingFor)),
          thread_([this, limit, status] {
              std::unique_lock lock(mutex_);
              if (wake_.wait_for(lock, limit, [this] { return ended_; })) return;
              std::fprintf(stderr, "FAIL: the event loop had not returned after %lld ms; waiting for %s\n",
                           static_cast<long long>(limit.count()), waitingFor_.c_str());
              std::fflush(stderr);
              std::_Exit(status);
          }) {}
    ~LoopWatchdog() {
        {
            const std::lock_guard lock(mutex_);
            ended_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    LoopWatchdog(const LoopWatchdog&) = delete;
    LoopWatchdog& operator=(const LoopWatchdog&) = delete;

    // What the case waits for now, as the failure will name it.
    void waitingFor(std::string what) {
        const std::lock_guard lock(mutex_);
        waitingFor_ = std::move(what);
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool ended_ = false;
    std::string waitingFor_;
    std::thread thread_;
};

}  // namespace qel::host::test
