// Ends the test's process, saying what the case waited for, when the event
// loop it runs has not returned within its bound. Work that loops below the
// loop is beyond every timer of the test: QApplication::exit only asks the
// loops to end, and a loop that never returns to its own never does.
//
// Every event loop a case runs is bounded twice (runBoundedLoop): asked to
// end once its own bound has run out, saying what it waited for, and the
// process ended when it still has not returned a while later. Both come
// before the limit of the program's ctest entry, when its registration
// names it (QELVAR_TEST_LIMIT, seconds, its TIMEOUT in this build's time):
// a late case's hang is told by the case, not cut short by ctest saying
// nothing.
#pragma once

#include <QApplication>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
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

// When the process started, as the system counts it: loading the program's
// libraries may take seconds of a busy machine before anything of it runs.
inline std::chrono::steady_clock::time_point processStart() {
    static const std::chrono::steady_clock::time_point start = [] {
        const auto now = std::chrono::steady_clock::now();
        std::ifstream statFile("/proc/self/stat");
        std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
        double uptime = 0;
        std::ifstream("/proc/uptime") >> uptime;
        // The fields after the program's name, whose brackets close last;
        // the 22nd of all is the start, in clock ticks since the boot.
        const auto name = stat.rfind(')');
        if (name == std::string::npos || uptime <= 0) return now;
        std::istringstream fields(stat.substr(name + 1));
        std::string field;
        for (int index = 3; index <= 22 && fields >> field; ++index) {
        }
        const double ticks = std::strtod(field.c_str(), nullptr);
        const double age = uptime - ticks / double(::sysconf(_SC_CLK_TCK));
        if (age < 0 || age > 24 * 3600) return now;
        return now - std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(age));
    }();
    return start;
}

// From a loop asked to end to the process ended: the time a loop takes to
// return once nothing below it keeps it.
inline constexpr std::chrono::seconds kLoopReturns{20};
// Left at the end of the entry's limit for the failure to be written.
inline constexpr std::chrono::seconds kReportMargin{10};

// A loop's bound: its own, or less where the program's ctest entry would
// end first.
inline std::chrono::milliseconds boundWithinEntry(std::chrono::milliseconds own) {
    const char* text = std::getenv("QELVAR_TEST_LIMIT");
    const long seconds = text ? std::strtol(text, nullptr, 10) : 0;
    if (seconds <= 0) return own;
    const auto entryEnd = processStart() + std::chrono::seconds(seconds);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(entryEnd - std::chrono::steady_clock::now() -
                                                                            kLoopReturns - kReportMargin);
    return std::clamp(left, std::chrono::milliseconds(1000), std::max(own, std::chrono::milliseconds(1000)));
}

// The application's event loop, `first` run from it once it runs: its
// status. Once `limit` (or the entry's end) has come, it says on standard
// error what it waited for and `onLimit` runs when given (a rescue that ends
// the work as a person would), else the loop is asked to end with
// `neverEnded`; a loop that work below it keeps from returning even then
// ends the process with `neverEnded`.
inline int runBoundedLoop(std::chrono::milliseconds limit, const std::string& waitingFor, int neverEnded,
                          const std::function<void()>& first = {}, const std::function<void()>& onLimit = {}) {
    const std::chrono::milliseconds bound = boundWithinEntry(limit);
    const LoopWatchdog watchdog(bound + kLoopReturns, waitingFor + ", and then the loop's return once asked",
                                neverEnded);
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [&] {
        std::fprintf(stderr, "FAIL: the event loop ran %lld ms, its bound; waiting for %s\n",
                     static_cast<long long>(bound.count()), waitingFor.c_str());
        std::fflush(stderr);
        if (onLimit) onLimit();
        else QApplication::exit(neverEnded);
    });
    stuck.start(bound);
    if (first) QTimer::singleShot(0, first);
    return QApplication::exec();
}

}  // namespace qel::host::test
