#include "host/frame/pump/qt_message_pump.h"

#include "host/frame/app/held_close.h"
#include "host/frame/pump/idle_delivery.h"
#include "platform/window/window_registry.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace qel::host {

// Counts the events Qt delivers in the application's thread: a pass that
// saw none found Qt's queue empty.
class DeliveryCounter final : public QObject {
public:
    DeliveryCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~DeliveryCounter() override {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeEventFilter(this);
    }
    DeliveryCounter(const DeliveryCounter&) = delete;
    DeliveryCounter& operator=(const DeliveryCounter&) = delete;

    std::uint64_t delivered() const { return delivered_; }

protected:
    bool eventFilter(QObject*, QEvent*) override {
        ++delivered_;
        return false;
    }

private:
    std::uint64_t delivered_ = 0;
};

QtMessagePump::QtMessagePump()
    : counter_(std::make_unique<DeliveryCounter>()),
      idle_(std::make_unique<IdleDelivery>(win::windowRegistry())) {
    win::setMessagePump(this);
}

QtMessagePump::~QtMessagePump() {
    if (&win::messagePump() == this) win::setMessagePump(nullptr);
}

void QtMessagePump::pumpPending() {
    const WorkBelowLoop below;
    win::WindowRegistry& registry = win::windowRegistry();
    PumpPasses::Pass pass(passes_);
    pass.delivered(!registry.queueEmpty());
    registry.pumpPending();
    if (!pass.loopAllowed()) return;
    const std::uint64_t before = counter_->delivered();
    QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(kPassLimit.count()));
    pass.delivered(counter_->delivered() != before);
}

bool QtMessagePump::queueEmpty() const {
    // Asked even when the platform's queue is busy, so that the answer
    // after it is drained comes from a fresh pass.
    const bool loopIdle = passes_.loopIdle();
    return win::windowRegistry().queueEmpty() && loopIdle;
}

}  // namespace qel::host
