// A point in time a wait must not pass, measured on the monotonic clock.
#pragma once

#include <algorithm>
#include <chrono>
#include <climits>

namespace qel::transport {

class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    explicit Deadline(std::chrono::milliseconds timeOut) : end_(Clock::now() + timeOut) {}

    bool passed() const { return Clock::now() >= end_; }
    Clock::time_point end() const { return end_; }
    std::chrono::milliseconds left() const {
        auto rest = std::chrono::ceil<std::chrono::milliseconds>(end_ - Clock::now());
        return std::max(rest, std::chrono::milliseconds::zero());
    }
    // What is left, as the int milliseconds that poll() takes.
    int pollMilliseconds() const {
        return static_cast<int>(std::min<std::chrono::milliseconds::rep>(left().count(), INT_MAX));
    }

private:
    Clock::time_point end_;
};

}  // namespace qel::transport
