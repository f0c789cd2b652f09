#include "host/frame/mainframe/brief_target_work.h"

#include "platform/window/target_turn.h"

#include <vector>

namespace qel::host {

namespace {

// Semantics of the state (the main thread's, as the turn is):
// - depths: the delivery depth of each BriefTargetWork under way, inner last;
// - holds: the outermost turn held now was taken by brief work.
struct BriefState {
    std::vector<int> depths;
    bool holds = false;
    // Last: it hears the turn only while the rest is whole.
    const win::TargetTurnListener watch{[this] { holds = briefWorkStartsHere(); }, [this] { holds = false; }};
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

}  // namespace qel::host
