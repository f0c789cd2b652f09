#include "platform/window/target_work.h"

#include "platform/window/message_pump.h"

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

TargetWork::~TargetWork() { --workUnderWay(); }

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
