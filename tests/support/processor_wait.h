// How long the threads of this process have waited for a processor while
// ready to run (the kernel's run-queue wait of each thread), from a point
// on: what a busy machine adds to a call that works or waits on a thread of
// the test's own, which a time-out of the call does not count for it. A
// bound on the call's time less that wait holds whatever the load; on a
// kernel that keeps no such count the wait reads as none.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace qel::test {

class ProcessorWait {
public:
    ProcessorWait() : from_(waits()) {}

    // What the threads alive throughout have waited since, all together: a
    // call whose thread waits for a peer thread of the test waits for that
    // thread's turn on a processor as well as for its own.
    std::chrono::nanoseconds total() const {
        std::chrono::nanoseconds sum{};
        for (const auto& [thread, waited] : waits()) {
            const auto before = from_.find(thread);
            if (before != from_.end()) sum += waited - before->second;
        }
        return sum;
    }

private:
    static std::map<std::string, std::chrono::nanoseconds> waits() {
        std::map<std::string, std::chrono::nanoseconds> all;
        std::error_code ec;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
            // Time on a processor, then time waiting for one, in nanoseconds.
            std::ifstream stat(task.path() / "schedstat");
            unsigned long long running = 0;
            unsigned long long waiting = 0;
            if (stat >> running >> waiting)
                all[task.path().filename().string()] = std::chrono::nanoseconds(static_cast<long long>(waiting));
        }
        return all;
    }

    std::map<std::string, std::chrono::nanoseconds> from_;
};

}  // namespace qel::test
