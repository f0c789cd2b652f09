// The desktop program's message pump: the platform's posted messages and
// due timers, then Qt's pending events, so that windows repaint and take a
// click on Stop or Cancel while a long target operation runs in the caller.
// While the Qt event loop idles, the platform's queue is delivered from it.
//
// Installed for the whole process while it exists (RAII); the default pump
// comes back when it goes. One at a time; it needs the QCoreApplication and
// is used on its thread.
#pragma once

#include "host/frame/pump/pump_passes.h"
#include "platform/window/message_pump.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace qel::host {

class IdleDelivery;
class DeliveryCounter;

class QtMessagePump final : public win::MessagePump {
public:
    // How long one pass may keep dispatching Qt's events: a burst of input
    // and repaints gets through, a caller between two target commands is not
    // held up noticeably. The pass never waits for events.
    static constexpr std::chrono::milliseconds kPassLimit{10};

    QtMessagePump();
    ~QtMessagePump() override;
    QtMessagePump(const QtMessagePump&) = delete;
    QtMessagePump& operator=(const QtMessagePump&) = delete;

    void pumpPending() override;
    // Both queues: the platform's as it stands, Qt's as the last passes found
    // it (pump_passes.h).
    bool queueEmpty() const override;

    const IdleDelivery& idle() const { return *idle_; }
    // How deep passes are nested right now.
    int depth() const { return passes_.depth(); }

private:
    std::unique_ptr<DeliveryCounter> counter_;
    std::unique_ptr<IdleDelivery> idle_;
    // Asking uses up what the passes found.
    mutable PumpPasses passes_;
};

}  // namespace qel::host
