// The errors that report that work ended because it was asked to stop (a
// STOP, a Cancel, the desktop's close), not that it failed.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace qel::host {

inline constexpr std::array<std::uint32_t, 4> kCancelReports = {
    1553,   // a load stopped at the person's request
    6611,   // a step cancelled in the core's wait
    6800,   // a process cancelled (a command, a macro program)
    16203,  // a download or a monitor request stopped
};

constexpr bool reportsCancel(std::uint32_t number) {
    return std::find(kCancelReports.begin(), kCancelReports.end(), number) != kCancelReports.end();
}

}  // namespace qel::host
