// Window messages into a program that waits for them: the handler run at
// once, or the message queued while another handler runs.
#include "addins/macro/engine/macro_machine.h"

namespace qel::macro {
namespace {

constexpr std::uint32_t kCallThroughR2Length = 2;

}  // namespace

// Returns 1 once the message is taken, even if the queue then drops it, and 0 outside window mode
// or when no handler is found for the code.
int MacroMachine::DeliverMessage(std::uint32_t code) {
    if (!state_.WindowMode) return 0;
    if (state_.HandlerActive) {
        EnqueueMessage(code);
        return 1;
    }
    if (state_.HandleTableAddress == 0) return 0;
    // The table holds one four-byte address per code, so code 3 is read at the table's address
    // plus 12.
    const std::uint32_t handler = ReadMemory(state_.HandleTableAddress + 4 * code, 4);
    state_.HandlerFunction = FindFunction(handler + 5);
    if (!state_.HandlerFunction) return 0;
    // The program waits on a WAIT behind a two-byte CALL through R2: the
    // run calls the handler, which returns onto the WAIT.
    state_.registers[PC] -= kCallThroughR2Length;
    state_.registers[R2] = handler;
    state_.HandlerCode = code;
    state_.HandlerActive = true;
    state_.HandlerReturned = false;
    // The handler gets its own copy, so a message arriving while it runs can fill the pre block
    // without changing what it reads.
    for (std::uint32_t i = 0; i < kMessageBlockWords; ++i) {
        WriteMemory(state_.MsgBlockAddress + 4 * i, ReadMemory(state_.MsgBlockPreAddress + 4 * i, 4), 4);
    }
    // RequestStop sets this to 0, so a stopped program is not run again from here.
    if (state_.RerunOnDelivery == 1) Run(1);
    return 1;
}

void MacroMachine::EnqueueMessage(std::uint32_t code) {
    if (queue_.full()) return;
    MacroMessageBlock incoming{};
    for (std::uint32_t i = 0; i < kMessageBlockWords; ++i)
        incoming[i] = ReadMemory(state_.MsgBlockPreAddress + 4 * i, 4);
    if (state_.Live && code == state_.HandlerCode) {
        MacroMessageBlock running{};
        for (std::uint32_t i = 0; i < kMessageBlockWords; ++i)
            running[i] = ReadMemory(state_.MsgBlockAddress + 4 * i, 4);
        if (sameMessage(code, incoming, running)) return;
    }
    // While the program is not live, a newer message overwrites the queued one of its code in
    // place; while live, only an identical one is dropped.
    if (MacroMessageQueue::Entry* newest = queue_.newestOf(code)) {
        if (!state_.Live) {
            newest->block = incoming;
            return;
        }
        if (sameMessage(code, incoming, newest->block)) return;
    }
    queue_.push(code, incoming);
}

void MacroMachine::takeNextMessage() {
    if (queue_.empty()) return;
    // The pushed PC is the new handler's return address, so PC can be set straight to the handler
    // without stepping back over the CALL.
    Push(state_.registers[PC]);
    const MacroMessageQueue::Entry entry = queue_.pop();
    for (std::uint32_t i = 0; i < kMessageBlockWords; ++i)
        WriteMemory(state_.MsgBlockAddress + 4 * i, entry.block[i], 4);
    const std::uint32_t handler = ReadMemory(state_.HandleTableAddress + 4 * entry.code, 4);
    const MacroFunctionRecord* function = FindFunction(handler + 5);
    if (!function) {
        // Takes the return address off again; PC is unchanged, and the message is lost.
        Pop();
        return;
    }
    state_.HandlerFunction = function;
    state_.HandlerCode = entry.code;
    state_.registers[PC] = handler;
    state_.HandlerActive = true;
    state_.HandlerReturned = false;
}

}  // namespace qel::macro
