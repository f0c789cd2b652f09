// The host's cache of whether the target runs: windows ask at every redraw,
// so the core (and through it the monitor) is asked only when the cache is
// empty or the caller insists.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

namespace qel::host {

inline constexpr std::int32_t kTargetRunning = 260;
inline constexpr std::int32_t kTargetStopped = 261;

class QEL_EXPORT RunStateCache {
public:
    // The state into *state; 1, or the core's result when it was asked.
    int check(std::int32_t* state, bool force);

    // What a target event implies, in the order the document applies it:
    // before the views hear of the event, and after.
    void beforeViews(std::int32_t eventCode);
    void afterViews(std::int32_t eventCode);

    std::int32_t cached() const { return cache_; }
    void reset() { cache_ = 0; }

private:
    std::int32_t cache_ = 0;
};

QEL_EXPORT RunStateCache& runStateCache();

}  // namespace qel::host

extern "C" QEL_EXPORT std::int32_t VQB_Check_run(std::int32_t* state, int force);
