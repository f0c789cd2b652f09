// The processor-wait helper the timed tests take a busy machine's share off
// with: only the calling thread's wait is taken off, and never more than the
// call lasted, while other threads of the process queue for a processor.
#include "tests/support/processor_wait.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qel::test {
namespace {

using namespace std::chrono_literals;

// What thread `tid` of this process has waited for a processor so far.
std::chrono::nanoseconds queued(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    unsigned long long running = 0;
    unsigned long long waiting = 0;
    if (!(stat >> running >> waiting)) return {};
    return std::chrono::nanoseconds(static_cast<long long>(waiting));
}

// Four threads that spin on one processor, each waiting for it while the
// others run: together they queue about three times as long as they last.
class QueuedPeers {
public:
    QueuedPeers() {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        int first = 0;
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
            while (first < CPU_SETSIZE && !CPU_ISSET(first, &allowed)) ++first;
        for (std::size_t i = 0; i < kPeers; ++i) {
            threads_.emplace_back([this, first] {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(first, &one);
                sched_setaffinity(0, sizeof one, &one);
                {
                    const std::lock_guard lock(mutex_);
                    tids_.push_back(static_cast<pid_t>(::syscall(SYS_gettid)));
                }
                changed_.notify_all();
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
        }
    }
    ~QueuedPeers() {
        stop_ = true;
        for (auto& t : threads_) t.join();
    }
    // False when they did not all start by `end`.
    bool started(std::chrono::steady_clock::time_point end) {
        std::unique_lock lock(mutex_);
        return changed_.wait_until(lock, end, [this] { return tids_.size() == kPeers; });
    }
    std::chrono::nanoseconds queuedAll() {
        const std::lock_guard lock(mutex_);
        std::chrono::nanoseconds sum{};
        for (const pid_t tid : tids_) sum += queued(tid);
        return sum;
    }

private:
    static constexpr std::size_t kPeers = 4;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<pid_t> tids_;
    std::vector<std::thread> threads_;
};

// The caller sleeps through the call, until the other threads have queued
// for twice as long as it lasted so far: only its own wait is taken off,
// which its one wake-up makes short, not theirs.
TEST(ProcessorWait, TakesOffOnlyTheCallersOwnWaitAndNeverMoreThanTheCallLasted) {
    QueuedPeers peers;
    ASSERT_TRUE(peers.started(std::chrono::steady_clock::now() + 10s)) << "the busy threads never started";
    const auto peersBefore = peers.queuedAll();
    const auto start = std::chrono::steady_clock::now();
    const ProcessorWait waited;
    // A watcher wakes the caller once the sign has come, bounded.
    std::mutex mutex;
    std::condition_variable woken;
    bool queuedEnough = false;
    bool watched = false;
    std::thread watcher([&] {
        const auto end = start + 20s;
        for (;;) {
            const auto lasted = std::chrono::steady_clock::now() - start;
            const bool enough = lasted >= 200ms && peers.queuedAll() - peersBefore >= 2 * lasted;
            if (enough || std::chrono::steady_clock::now() >= end) {
                const std::lock_guard lock(mutex);
                queuedEnough = enough;
                watched = true;
                break;
            }
            std::this_thread::sleep_for(5ms);
        }
        woken.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        woken.wait_until(lock, start + 30s, [&] { return watched; });
    }
    const auto total = waited.total();
    const auto running = waited.running();
    const auto lasted = std::chrono::steady_clock::now() - start;
    watcher.join();
    ASSERT_TRUE(queuedEnough) << "the busy threads never queued for twice the time the call lasted";
    EXPECT_LE(total, lasted) << "more was taken off than the call lasted";
    EXPECT_LT(total, lasted / 2) << "the other threads' waits were taken off the caller's call";
    EXPECT_GE(running, std::chrono::nanoseconds{}) << "the call's running time came out below zero";
    EXPECT_GT(running, lasted / 2);
}

}  // namespace
}  // namespace qel::test
