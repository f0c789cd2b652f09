#include "host/frame/pump/idle_delivery.h"

#include <algorithm>
#include <chrono>

namespace qel::host {

IdleDelivery::IdleDelivery(win::WindowRegistry& registry) : registry_(registry) {
    timer_.setSingleShot(true);
    // A coarse timer may fire before the platform timer is due, and the
    // delivery would find nothing.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { deliver(); });
    registry_.setWakeUp([this] { wake(); });
    // Whatever waited before the wake-up was taken.
    if (!registry_.queueEmpty() || registry_.nextTimerDue()) wake();
}

IdleDelivery::~IdleDelivery() {
    // Waits for a wake-up running on another thread; Qt drops the queued
    // delivery with this object.
    registry_.setWakeUp({});
}

void IdleDelivery::wake() {
    if (queued_.exchange(true)) return;
    QMetaObject::invokeMethod(this, [this] { deliver(); }, Qt::QueuedConnection);
}

void IdleDelivery::deliver() {
    // Posts made by the handlers below queue the next delivery.
    queued_ = false;
    ++deliveries_;
    registry_.pumpPending();
    waitForNextTimer();
}

void IdleDelivery::waitForNextTimer() {
    const auto next = registry_.nextTimerDue();
    if (!next) {
        timer_.stop();
        return;
    }
    using namespace std::chrono;
    // A far timer is waited for in steps that fit the timer's range; an
    // early wake-up finds nothing due and waits again.
    const auto wait = ceil<milliseconds>(*next - win::WindowRegistry::Clock::now());
    timer_.start(std::clamp(wait, milliseconds(0), duration_cast<milliseconds>(hours(1))));
}

}  // namespace qel::host
