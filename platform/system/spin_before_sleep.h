// Looking again and again, for a moment, before sleeping on a descriptor.
//
// A peer that answers within microseconds (the simulator on this machine,
// the desktop sending its next command) is dearer to sleep on than to watch:
// a sleeping reader has to be woken by the writer's kernel, an interrupt to
// another core (a trap to the hypervisor on a virtual machine) and a trip
// through the scheduler on both sides, which costs more than the answer
// itself. So the reader looks for what it awaits for at most a budget of
// time before it sleeps, but only while waits have lately ended within that
// budget: a peer that takes its time (a board across a network, a target
// that runs, a desktop that idles between commands) costs one budget spent
// looking, and then no looking at all until a wait is short again. Between
// two looks the core is offered to whatever else is ready to run on it,
// which may be the very peer awaited.
//
// Where this process may run on few processors, looking is dearer than
// sleeping: the peer awaited and the others' work need the very cores the
// look keeps busy, and every answer comes later for it (a stream of a
// thousand round trips on two shared cores took several times as long).
// There the budget is none and every wait sleeps at once.
#pragma once

#include <chrono>
#include <functional>
#include <sched.h>
#include <utility>

namespace qel::system {

class SpinBeforeSleep {
public:
    using Clock = std::chrono::steady_clock;

    // Fewer processors than this and the reader sleeps at once.
    static constexpr int kFewestProcessorsToLook = 4;

    explicit SpinBeforeSleep(std::chrono::microseconds budget, std::function<Clock::time_point()> now = Clock::now,
                             int processors = processorsToRunOn())
        : budget_(processors >= kFewestProcessorsToLook ? budget : std::chrono::microseconds(0)),
          now_(std::move(now)),
          looking_(budget_.count() > 0) {}

    // The processors this process may run on (its affinity, as taskset or a
    // container's limit sets it), 1 where that cannot be told.
    static int processorsToRunOn() {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
        return CPU_COUNT(&set);
    }

    // Calls `arrived` until it says that what the caller awaits is there or
    // the budget is spent: true when it arrived. While the last wait was
    // longer than the budget it does not look at all and answers false; the
    // caller then sleeps until it is ready and says so with ended().
    template <typename Arrived>
    bool spin(Arrived&& arrived) {
        start_ = now_();
        if (!looking_) return false;
        for (;;) {
            if (arrived()) return true;
            if (now_() - start_ >= budget_) break;
            ::sched_yield();
        }
        looking_ = false;
        return false;
    }

    // The wait that spin() began has ended after a sleep (what came, or a
    // time-out): one within the budget lets the next wait look again.
    void ended() { looking_ = now_() - start_ < budget_; }

private:
    std::chrono::microseconds budget_;
    std::function<Clock::time_point()> now_;
    Clock::time_point start_{};
    // Whether the next wait looks before it sleeps.
    bool looking_;
};

}  // namespace qel::system
