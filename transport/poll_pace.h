// How often a wait looks at a device's registers. Each look is a round trip
// to the device (a request to its driver or port device), which answers at
// once whether or not the target has anything: looked at as fast as it
// answers, a wait for a slow or silent target keeps a processor busy for the
// whole time-out, and the device's server another. The first looks follow
// each other at once, as a handshake's answer mostly comes within them;
// after them the wait sleeps between looks, a little longer each time up to
// a millisecond, so that an answer that comes later is still seen within
// about a millisecond. No pause passes the wait's deadline.
#pragma once

#include "transport/deadline.h"

#include <chrono>

namespace qel::transport {

class PollPace {
public:
    static constexpr int kQuickLooks = 8;
    static constexpr std::chrono::microseconds kFirstPause{10};
    static constexpr std::chrono::microseconds kLongestPause{1000};

    // After a look that found nothing: at once for the first few, then a
    // pause, never past the deadline.
    void pause(const Deadline& deadline);

private:
    int looks_ = 0;
    std::chrono::microseconds pause_ = kFirstPause;
};

}  // namespace qel::transport
