/*
 * Routes pump calls through one atomic pointer, never null, that starts at a pump serving the
 * window registry.
 */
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

// Only the pointer is swapped: the caller keeps ownership, and its pump must stay alive until
// another replaces it.
void setMessagePump(MessagePump* pump) { installed().store(pump ? pump : &defaultPump()); }

}  // namespace qel::win
