#include "platform/window/message_pump.h"

namespace qel::win {
namespace {

// Stands in until the window registry delivers posted messages.
class IdlePump final : public MessagePump {
public:
    void pumpPending() override {}
    bool queueEmpty() const override { return true; }
};

IdlePump idlePump;
MessagePump* installed = &idlePump;

}  // namespace

MessagePump& messagePump() { return *installed; }

void setMessagePump(MessagePump* pump) { installed = pump ? pump : &idlePump; }

}  // namespace qel::win
