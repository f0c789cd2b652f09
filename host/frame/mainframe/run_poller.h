// What the main window does every 10 ms while the target runs: the monitor
// is asked whether the target still runs at most once per sampling interval
// (never while the free-run mode is on or a program loads: then the cached
// state answers), and every tick that finds the target running raises the
// periodic event the memory-sampling windows count. While target work is
// under way a tick does nothing; the next one after the work polls.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <functional>

namespace qel::host {

inline constexpr long kPeriodicTickEvent = 1204;

struct RunPollerPort {
    // Milliseconds of a clock that may wrap around.
    std::function<std::uint32_t()> now;
    std::function<std::int32_t()> samplingInterval;
    // True while the free-run mode is on or a program is being loaded.
    std::function<bool()> queryHeld;
    // The run state (260 running, 261 stopped); `force` asks the core.
    std::function<std::int32_t(bool force)> checkRun;
    std::function<void(int running)> showRunState;
    // Raises the periodic event through the core, so that every window and
    // the automation clients hear it.
    std::function<void()> raiseTick;
    // Lets every window bring its command states up to date.
    std::function<void()> commandUpdate;
};

class QEL_EXPORT RunPoller {
public:
    explicit RunPoller(RunPollerPort port) : port_(std::move(port)) {}

    // One timer tick.
    void tick();

    std::int32_t lastRunState() const { return lastState_; }
    // The target stopped: the next run's first poll shows the run text.
    void noteStopped();

private:
    RunPollerPort port_;
    std::uint32_t lastPoll_ = 0;
    std::int32_t lastState_ = 261;
};

}  // namespace qel::host
