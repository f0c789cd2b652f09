/*
 * Reads the boot-time clock as 32-bit milliseconds and sleeps for a whole span despite signals.
 */
#include "platform/system/tick_count.h"

#include <cerrno>
#include <ctime>

namespace qel::system {

std::uint32_t tickCount() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    const auto ms = std::uint64_t(now.tv_sec) * 1000u + std::uint64_t(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

void sleepMs(std::uint32_t milliseconds) {
    timespec rest{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    // nanosleep leaves the unslept time in rest, so an interrupted sleep goes on instead of
    // starting over.
    while (::nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}

}  // namespace qel::system
