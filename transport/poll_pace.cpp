/*
 * Eight calls return at once; later ones sleep 10, 20, 40 up to 640, then 1000 microseconds,
 * deadline permitting.
 */
#include "transport/poll_pace.h"

#include <algorithm>
#include <thread>

namespace qel::transport {

void PollPace::pause(const Deadline& deadline) {
    if (looks_ < kQuickLooks) {
        ++looks_;
        return;
    }
    std::this_thread::sleep_until(std::min(Deadline::Clock::now() + pause_, deadline.end()));
    pause_ = std::min(pause_ * 2, kLongestPause);
}

}  // namespace qel::transport
