/*
 * Slows or holds another process with stop and continue signals sent from this one. The turning
 * thread and the watchdog each sleep on a condition variable, and the flag their owner sets under
 * the mutex ends that sleep early. Both threads are joined before their object goes, and each
 * SIGSTOP sent here is followed by a SIGCONT on the way out.
 */
#include "tests/support/slowed_process.h"

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace qel::test {

char processState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    // The name may itself hold spaces and ')', so the last ')' counts: in "12 (a) b) T 1" the
    // state is two places after it.
    return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : '?';
}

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

void SlowedProcess::waitUntilHeld(pid_t pid) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < limit) {
        if (processState(pid) == 'T') return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void SlowedProcess::turns(std::chrono::milliseconds running, std::chrono::milliseconds stopped) {
    std::unique_lock lock(mutex_);
    while (!ending_ && pid_ > 0) {
        ::kill(pid_, SIGSTOP);
        // The wait gives up the mutex while it sleeps, which lets the destructor set ending_.
        wake_.wait_for(lock, stopped, [this] { return ending_; });
        ::kill(pid_, SIGCONT);
        if (ending_) break;
        wake_.wait_for(lock, running, [this] { return ending_; });
    }
}

HeldProcess::HeldProcess(pid_t pid) : pid_(pid) {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void HeldProcess::release() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
    pid_ = -1;
}

StallAtMost::StallAtMost(pid_t pid, std::chrono::milliseconds limit) : held_(pid) {
    SlowedProcess::waitUntilHeld(pid);
    watchdog_ = std::thread([this, limit] {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, limit, [this] { return released_; });
        // Reached on release and on time-out alike; the pid is -1 afterwards, so held_'s
        // destructor sends nothing more.
        held_.release();
    });
}

void StallAtMost::release() {
    if (!watchdog_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        released_ = true;
    }
    wake_.notify_all();
    watchdog_.join();
}

}  // namespace qel::test
