// Delivers the platform's posted messages and due timers from the Qt event
// loop while it idles. The registry wakes it when a message is posted or a
// timer started (from any thread), and a single-shot timer waits for the
// earliest platform timer; nothing runs while there is nothing to deliver.
#pragma once

#include "platform/window/window_registry.h"

#include <QObject>
#include <QTimer>

#include <atomic>

namespace qel::host {

class IdleDelivery final : public QObject {
public:
    // Takes the registry's wake-up until destroyed. The registry reads the
    // steady clock, as the process's registry does.
    explicit IdleDelivery(win::WindowRegistry& registry);
    ~IdleDelivery() override;
    IdleDelivery(const IdleDelivery&) = delete;
    IdleDelivery& operator=(const IdleDelivery&) = delete;

    // Whether the event loop waits for a platform timer.
    bool waitingForTimer() const { return timer_.isActive(); }
    // Deliveries made so far; each follows a wake-up or a timer.
    int deliveries() const { return deliveries_; }

private:
    void wake();
    void deliver();
    void waitForNextTimer();

    win::WindowRegistry& registry_;
    QTimer timer_;
    // One queued delivery covers every wake-up before it runs.
    std::atomic<bool> queued_{false};
    int deliveries_ = 0;
};

}  // namespace qel::host
