#include "platform/window/message_pump.h"

#include <atomic>

#include "platform/window/window_registry.h"

namespace qel::win {
namespace {

// Serves the process's window registry: posted messages and due timers.
class RegistryPump final : public MessagePump {
public:
    void pumpPending() override { windowRegistry().pumpPending(); }
    bool queueEmpty() const override { return windowRegistry().queueEmpty(); }
};

RegistryPump& defaultPump() {
    static RegistryPump pump;
    return pump;
}

std::atomic<MessagePump*>& installed() {
    static std::atomic<MessagePump*> pump{&defaultPump()};
    return pump;
}

}  // namespace

MessagePump& messagePump() { return *installed().load(); }

void setMessagePump(MessagePump* pump) { installed().store(pump ? pump : &defaultPump()); }

// Visible, as the pump is, so that the links' waits and the host share one
// count; links pump on the user-interface thread only.
QEL_EXPORT int& sharedLinkWaitsPumping();
int& sharedLinkWaitsPumping() {
    static int count = 0;
    return count;
}

LinkWaitPumping::LinkWaitPumping() { ++sharedLinkWaitsPumping(); }
LinkWaitPumping::~LinkWaitPumping() { --sharedLinkWaitsPumping(); }
bool linkWaitPumping() { return sharedLinkWaitsPumping() > 0; }

}  // namespace qel::win
