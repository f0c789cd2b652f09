#include "host/frame/pump/pump_passes.h"

namespace qel::host {

PumpPasses::Pass::Pass(PumpPasses& passes) : passes_(passes) {
    loopAllowed_ = passes_.depth_ < kMaxLoopDepth;
    ++passes_.depth_;
}

PumpPasses::Pass::~Pass() {
    --passes_.depth_;
    // A pass cut short of the loop knows nothing of it.
    if (loopAllowed_) passes_.passSinceAsked_ = true;
    passes_.deliveredSinceAsked_ = passes_.deliveredSinceAsked_ || delivered_;
}

bool PumpPasses::loopIdle() {
    const bool idle = passSinceAsked_ && !deliveredSinceAsked_;
    passSinceAsked_ = false;
    deliveredSinceAsked_ = false;
    return idle;
}

}  // namespace qel::host
