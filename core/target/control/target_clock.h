// The clock that turns trace and measurement cycle counts into times.
#pragma once

#include <cstdint>
#include <string>

namespace qel::core::control {

struct TimeParts {
    std::uint64_t hours = 0;
    std::uint64_t minutes = 0;
    std::uint64_t seconds = 0;
    std::uint64_t milliseconds = 0;
    std::uint64_t microseconds = 0;
    std::uint64_t nanoseconds = 0;
};

class TargetClock {
public:
    static constexpr double kDefaultMhz = 16.0;
    // Kind "A" counts its cycles with a fixed clock, whatever was set.
    static constexpr double kKindAMhz = 10.0;
    // Longest time text including its terminating zero.
    static constexpr std::size_t kTimeTextSize = 32;

    // False with 16208 for a clock that is not finite and positive.
    bool put(double mhz);
    double get() const { return mhz_; }
    double effective(bool kindA) const { return kindA ? kKindAMhz : mhz_; }

    // False, with zeros and 16208, for a negative, non-finite or too large count.
    static bool split(double cycles, double mhz, TimeParts& parts);
    static double join(double mhz, const TimeParts& parts);
    // h"m'ss:mmm.uuu, cut to kTimeTextSize - 1 characters.
    static std::string text(const TimeParts& parts);

private:
    double mhz_ = kDefaultMhz;
};

}  // namespace qel::core::control
