// A FIFO put where a file is wanted. Code that opens it without care sleeps
// in open() until some process opens the other end; so that such code fails
// its test instead of hanging it, the trap opens the other end itself once
// its patience is over (again and again while the call still runs) and says
// that it had to.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qel::test {

class FifoTrap {
public:
    explicit FifoTrap(std::filesystem::path path) : path_(std::move(path)) {
        made_ = ::mkfifo(path_.c_str(), 0666) == 0;
        // A writer let through finds nobody reading: its write must fail,
        // not end the test.
        std::signal(SIGPIPE, SIG_IGN);
    }
    FifoTrap(const FifoTrap&) = delete;
    FifoTrap& operator=(const FifoTrap&) = delete;

    explicit operator bool() const { return made_; }
    const std::filesystem::path& path() const { return path_; }

    // Watches over what the caller does until the watch ends: after
    // `patience`, opens the FIFO's other end every 100 ms, so that an open
    // of it that waits returns.
    class Watch {
    public:
        Watch(const FifoTrap& trap, std::chrono::milliseconds patience)
            : thread_([this, &trap, patience] {
                  std::unique_lock lock(mutex_);
                  if (ended_.wait_for(lock, patience, [this] { return done_; })) return;
                  sprung_ = true;
                  while (!ended_.wait_for(lock, std::chrono::milliseconds(100), [this] { return done_; })) {
                      // Open for reading and writing: never waits, and lets
                      // a waiting reader or writer through.
                      const int fd = ::open(trap.path().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                      if (fd >= 0) ::close(fd);
                  }
              }) {}
        ~Watch() { end(); }
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

        // Ends the watch; true when the trap had to let something through.
        bool end() {
            {
                std::lock_guard lock(mutex_);
                done_ = true;
            }
            ended_.notify_all();
            if (thread_.joinable()) thread_.join();
            return sprung_;
        }

    private:
        std::mutex mutex_;
        std::condition_variable ended_;
        bool done_ = false;
        std::atomic<bool> sprung_{false};
        std::thread thread_;
    };

    // Runs `call`; true when it returned by itself, false when it returned
    // only because the trap let it through.
    template <class Call>
    bool returnsByItself(Call&& call, std::chrono::milliseconds patience = std::chrono::seconds(5)) const {
        Watch watch(*this, patience);
        call();
        return !watch.end();
    }

private:
    std::filesystem::path path_;
    bool made_ = false;
};

}  // namespace qel::test
