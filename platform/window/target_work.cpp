#include "platform/window/target_work.h"

#include "platform/window/message_pump.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace qel::win {
namespace {

// Shared, as the message pump is, by every library of the process: the
// work is marked in the core and asked about in the host and the add-ins.
int& workUnderWay() {
    static int count = 0;
    return count;
}

int& pumpsWithinWork() {
    static int count = 0;
    return count;
}

}  // namespace

TargetWork::TargetWork() { ++workUnderWay(); }

// Shared as the count is; the listeners live on the user-interface thread.
static std::vector<const std::function<void()>*>& endedListeners() {
    static std::vector<const std::function<void()>*> listeners;
    return listeners;
}

TargetWork::~TargetWork() {
    if (--workUnderWay() > 0) return;
    // A copy: a listener may come or go while the others hear.
    const auto listeners = endedListeners();
    for (const auto* ended : listeners)
        if (std::find(endedListeners().begin(), endedListeners().end(), ended) != endedListeners().end()) (*ended)();
}

TargetWorkEndedListener::TargetWorkEndedListener(std::function<void()> ended) : ended_(std::move(ended)) {
    endedListeners().push_back(&ended_);
}

TargetWorkEndedListener::~TargetWorkEndedListener() { std::erase(endedListeners(), &ended_); }

bool targetWorkUnderWay() { return workUnderWay() > 0 || exchangeUnderWay(); }

PumpWithinWork::PumpWithinWork() : counted_(workUnderWay() > 0) {
    if (counted_) ++pumpsWithinWork();
}

PumpWithinWork::~PumpWithinWork() {
    if (counted_) --pumpsWithinWork();
}

bool insideTargetWork() { return pumpsWithinWork() > 0 || exchangeUnderWay(); }

WorkHandedOver::WorkHandedOver() : held_(0) {
    if (insideTargetWork()) return;
    held_ = workUnderWay();
    workUnderWay() = 0;
}

WorkHandedOver::~WorkHandedOver() { workUnderWay() += held_; }

}  // namespace qel::win
