#include "platform/window/message_pump.h"

#include <atomic>

#include "platform/window/target_work.h"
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

// Shared, as the installed pump is, by every library of the process: the
// links that pump and the server that waits live in different ones.
int& exchangesPumping() {
    static int count = 0;
    return count;
}

class ExchangePumping {
public:
    ExchangePumping() { ++exchangesPumping(); }
    ~ExchangePumping() { --exchangesPumping(); }
    ExchangePumping(const ExchangePumping&) = delete;
    ExchangePumping& operator=(const ExchangePumping&) = delete;
};

}  // namespace

MessagePump& messagePump() { return *installed().load(); }

void setMessagePump(MessagePump* pump) { installed().store(pump ? pump : &defaultPump()); }

void pumpWithinExchange() {
    // Work of its own too, so that the end of the last such pump is heard
    // as the end of work wherever the exchange is not marked as a whole.
    const TargetWork work;
    const ExchangePumping marked;
    messagePump().pumpPending();
}

bool exchangeUnderWay() { return exchangesPumping() > 0; }

}  // namespace qel::win
