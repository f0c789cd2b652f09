// A message pump for tests: each pending "message" is an action run when the
// pump delivers it; installed as the process's pump for the object's lifetime.
#pragma once

#include "platform/window/message_pump.h"
#include "platform/window/target_turn.h"

#include <deque>
#include <functional>

namespace qel::test {

class FakePump final : public win::MessagePump {
public:
    FakePump() { win::setMessagePump(this); }
    ~FakePump() override { win::setMessagePump(nullptr); }

    void post(std::function<void()> message) { queue.push_back(std::move(message)); }

    void pumpPending() override {
        ++pumps;
        // Deliver one message per call, so a run's checks happen between messages.
        if (queue.empty()) {
            if (endless) ++delivered;
            return;
        }
        auto message = std::move(queue.front());
        queue.pop_front();
        ++delivered;
        // A delivery, as every event loop counts one.
        const win::EventDelivery delivery;
        if (message) message();
    }
    bool queueEmpty() const override { return queue.empty() && !endless; }

    std::deque<std::function<void()>> queue;
    // A queue that never runs dry: every delivery finds another message.
    bool endless = false;
    int pumps = 0;
    int delivered = 0;
};

}  // namespace qel::test
