#include "host/frame/mainframe/brief_target_work.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/app/run_state.h"
#include "platform/window/target_turn.h"

#include <vector>

namespace qel::host {

namespace {

// Semantics of the state (the main thread's, as the turn is):
// - depths: the delivery depth of each BriefTargetWork under way, inner last;
// - holds: the outermost turn held now was taken by brief work;
// - holdDepth: the delivery depth that brief work took it at, while it holds.
struct BriefState {
    std::vector<int> depths;
    bool holds = false;
    int holdDepth = 0;
    // Last: it hears the turn only while the rest is whole.
    const win::TargetTurnListener watch{[this] {
                                            holds = briefWorkStartsHere();
                                            holdDepth = holds ? depths.back() : 0;
                                        },
                                        [this] { holds = false; }};
};

BriefState& briefState() {
    static BriefState brief;
    return brief;
}

}  // namespace

BriefTargetWork::BriefTargetWork() { briefState().depths.push_back(win::deliveryDepth()); }

BriefTargetWork::~BriefTargetWork() { briefState().depths.pop_back(); }

bool briefWorkStartsHere() {
    const auto& depths = briefState().depths;
    return !depths.empty() && depths.back() == win::deliveryDepth();
}

bool briefWorkHolds() { return briefState().holds && win::targetTurnHeld(); }

std::int32_t runStateForLook(std::int32_t asked) {
    if (!briefWorkHolds()) return asked;
    const auto& core = coreFunctions();
    if (runStateCache().cached() == kTargetRunning || (core.IN1_IsStep && core.IN1_IsStep() == 1))
        return kTargetRunning;
    return kTargetStopped;
}

bool targetHeldForLook() { return win::targetTurnHeld() && !briefWorkHolds(); }

int briefWorkDepth() { return briefWorkHolds() ? briefState().holdDepth : 0; }

}  // namespace qel::host
