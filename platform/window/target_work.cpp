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

using Listeners = std::vector<const std::function<void()>*>;

// Shared as the count is; the listeners live on the user-interface thread.
static Listeners& startedListeners() {
    static Listeners listeners;
    return listeners;
}

static Listeners& endedListeners() {
    static Listeners listeners;
    return listeners;
}

static void tell(Listeners& registered) {
    // A copy: a listener may come or go while the others hear.
    const auto listeners = registered;
    for (const auto* heard : listeners)
        if (std::find(registered.begin(), registered.end(), heard) != registered.end()) (*heard)();
}

TargetWork::TargetWork() {
    if (++workUnderWay() == 1) tell(startedListeners());
}

TargetWork::~TargetWork() {
    if (--workUnderWay() > 0) return;
    tell(endedListeners());
}

TargetWorkStartedListener::TargetWorkStartedListener(std::function<void()> started) : started_(std::move(started)) {
    startedListeners().push_back(&started_);
}

TargetWorkStartedListener::~TargetWorkStartedListener() { std::erase(startedListeners(), &started_); }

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
