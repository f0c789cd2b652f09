#include "host/frame/app/run_state.h"

#include "host/frame/app/core_functions.h"
#include "platform/window/target_turn.h"

namespace qel::host {

int RunStateCache::check(std::int32_t* state, bool force) {
    // Handlers that run inside target work see the target as running, as
    // they do during a step, and the core is not asked in the middle of
    // that work's exchange; what they skip is asked again once it is over.
    // The work itself asks: a `wait` in a command line that holds the
    // target must see the target stop.
    if (win::turnRefusedHere()) {
        if (state) *state = kTargetRunning;
        return 1;
    }
    const CoreFunctions& core = coreFunctions();
    if (!force && cache_ != 0) {
        // A step loop of the core runs the target without an event per stop.
        const std::int32_t answer = core.IN1_IsStep() == 1 ? kTargetRunning : cache_;
        if (state) *state = answer;
        return 1;
    }
    const int result = core.IN1_Check_run(&cache_);
    core.IN1_Check_running();
    if (state) *state = cache_;
    return result;
}

void RunStateCache::beforeViews(std::int32_t eventCode) {
    switch (eventCode) {
    case 1001: cache_ = kTargetRunning; break;
    case 1002:
    case 1004:
    case 1005:
    case 1006: cache_ = kTargetStopped; break;
    default: break;
    }
}

void RunStateCache::afterViews(std::int32_t eventCode) {
    // Views updated for a coming step still see the state from before it.
    if (eventCode >= 1030 && eventCode <= 1032) cache_ = kTargetRunning;
}

RunStateCache& runStateCache() {
    static RunStateCache cache;
    return cache;
}

}  // namespace qel::host

std::int32_t VQB_Check_run(std::int32_t* state, int force) {
    return qel::host::runStateCache().check(state, force == 1);
}
