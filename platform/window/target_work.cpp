#include "platform/window/target_work.h"

#include "platform/window/message_pump.h"


namespace qel::win {
namespace {

// Shared, as the message pump is, by every library of the process: the
// work is marked in the core and asked about in the host and the add-ins.
int& pumpsWithinWork() {
    static int count = 0;
    return count;
}

}  // namespace

TargetWork::TargetWork() = default;

TargetWork::~TargetWork() = default;

TargetWorkEndedListener::TargetWorkEndedListener(std::function<void()> ended) : listener_(std::move(ended)) {}

TargetWorkEndedListener::~TargetWorkEndedListener() = default;

bool targetWorkUnderWay() { return targetTurnHeld(); }

PumpWithinWork::PumpWithinWork() : counted_(targetTurnHeld()) {
    if (counted_) ++pumpsWithinWork();
}

PumpWithinWork::~PumpWithinWork() {
    if (counted_) --pumpsWithinWork();
}

bool insideTargetWork() { return pumpsWithinWork() > 0 || exchangeUnderWay() || turnRefusedHere(); }

}  // namespace qel::win
