// The pump of a piece of work's waits, delivering a STOP as a client's
// Stop_exe is delivered: as a handler of the pump, once `due` says the work
// is under way, and once only.
#pragma once

#include "platform/window/message_pump.h"
#include "platform/window/target_turn.h"

#include <functional>
#include <utility>

namespace qel::test {

class StoppingPump final : public win::MessagePump {
public:
    explicit StoppingPump(std::function<bool()> due) : due_(std::move(due)) { win::setMessagePump(this); }
    ~StoppingPump() override { win::setMessagePump(nullptr); }
    StoppingPump(const StoppingPump&) = delete;
    StoppingPump& operator=(const StoppingPump&) = delete;

    void pumpPending() override {
        if (stopped_ || !due_()) return;
        stopped_ = true;
        const win::EventDelivery delivery;
        outcome_ = win::requestStop();
    }
    // The STOP waits to be delivered once the work is under way.
    bool queueEmpty() const override { return stopped_ || !due_(); }

    bool stopped() const { return stopped_; }
    // The STOP was bound to the work under way, not sent to a free target.
    bool bound() const { return outcome_ == win::StopOutcome::Bound; }

private:
    std::function<bool()> due_;
    bool stopped_ = false;
    win::StopOutcome outcome_ = win::StopOutcome::Nothing;
};

}  // namespace qel::test
