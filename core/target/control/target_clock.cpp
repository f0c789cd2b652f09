/*
 * Converts between cycle counts and times for a clock in megahertz. put() guards the stored clock,
 * whereas split() and join() are static and use the clock they are given, so the caller chooses
 * which one applies.
 */
#include "core/target/control/target_clock.h"

#include "core/target/control/target_errors.h"
#include "core/target/error_state.h"

#include <cmath>
#include <cstdio>

namespace qel::core::control {

bool TargetClock::put(double mhz) {
    // Every time conversion divides by the clock.
    if (!std::isfinite(mhz) || mhz <= 0) {
        errorState().raise(err::kBadCharacter, "IN2_Put_RCLK");
        return false;
    }
    mhz_ = mhz;
    return true;
}

bool TargetClock::split(double cycles, double mhz, TimeParts& parts) {
    parts = TimeParts{};
    // One cycle lasts 1000 / mhz nanoseconds: 32 cycles at 16 MHz give 2000 ns, so 2 microseconds.
    const double ns = 1000.0 / mhz * cycles;
    // 2^64: the largest count of nanoseconds that still fits.
    if (!std::isfinite(ns) || ns < 0 || !(ns < 18446744073709551616.0)) {
        errorState().raise(err::kBadCharacter, "IN2_convert_time");
        return false;
    }
    // The range check above must come first, since converting a double that does not fit is
    // undefined. Fractions of a nanosecond are dropped.
    std::uint64_t t = static_cast<std::uint64_t>(ns);
    parts.nanoseconds = t % 1000;
    t /= 1000;
    parts.microseconds = t % 1000;
    t /= 1000;
    parts.milliseconds = t % 1000;
    t /= 1000;
    parts.seconds = t % 60;
    t /= 60;
    parts.minutes = t % 60;
    // Hours take all that is left and do not wrap at 24.
    parts.hours = t / 60;
    return true;
}

double TargetClock::join(double mhz, const TimeParts& p) {
    const double seconds = double(p.nanoseconds) * 1e-9 + double(p.microseconds) * 1e-6 +
                           double(p.milliseconds) * 0.001 + double(p.seconds) + double(p.minutes) * 60 +
                           double(p.hours) * 3600;
    return seconds * mhz * 1e6;
}

std::string TargetClock::text(const TimeParts& p) {
    char buffer[96];
    // Nanoseconds are left out. The widths are minimums, so 100 hours or more lengthen the text.
    std::snprintf(buffer, sizeof buffer, "%02llu\"%02llu'%02llu:%03llu.%03llu",
                  static_cast<unsigned long long>(p.hours), static_cast<unsigned long long>(p.minutes),
                  static_cast<unsigned long long>(p.seconds), static_cast<unsigned long long>(p.milliseconds),
                  static_cast<unsigned long long>(p.microseconds));
    std::string out = buffer;
    if (out.size() > kTimeTextSize - 1) out.resize(kTimeTextSize - 1);
    return out;
}

}  // namespace qel::core::control
