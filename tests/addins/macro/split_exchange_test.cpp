// A macro program that begins a command through the frame primitives and
// ends before it takes the reply holds the target no longer once its run
// has returned, though the event that ran it goes on: a box that event
// shows next lets the person's work through.
#include "platform/window/message_pump.h"
#include "platform/window/target_turn.h"
#include "platform/window/window_registry.h"
#include "support/engine_fixture.h"
#include "support/service_program.h"

#include <gtest/gtest.h>

#include <optional>

namespace qel::test::macro {
namespace {

// The core's side of INT 60, as far as the turn goes: the command is owed
// its reply from its start, and its caller keeps the turn.
win::KeptTurn* commandsTurn = nullptr;
bool commandBegun = false;
void beginCommand(std::uint16_t) { commandBegun = commandsTurn->keep(); }

TEST(SplitExchange, AProgramThatEndsBeforeItsReplyHoldsTheTargetNoLonger) {
    win::KeptTurn turn;
    commandsTurn = &turn;
    commandBegun = false;
    // The engine runs the monitor's services only with the debugger's.
    const qel::macro::CoreFunctions core{};
    RecordingPorts ports;
    ports.ports.core = &core;
    const ServiceProgram program(INT, 60, {std::uint32_t('1' << 8 | 'F')});
    const auto machine =
        loadMachine(ports, ModuleBuilder().loadAddress(program.code.origin()).image(program.code.bytes()).build());
    ASSERT_TRUE(machine->state().Loaded);
    machine->functions().YB_send_command = beginCommand;

    std::optional<bool> heldAfterRun;
    // Run by an event, as the host runs a program.
    auto window = win::windowRegistry().registerWindow([&](const win::WindowMessage&) -> win::LResult {
        machine->Run(1);
        heldAfterRun = win::targetTurnHeld();
        return 0;
    });
    win::postMessage(window.handle(), 0x400, 0, 0);
    win::messagePump().pumpPending();

    ASSERT_TRUE(commandBegun) << "the program's command took no turn";
    ASSERT_TRUE(heldAfterRun.has_value());
    EXPECT_FALSE(*heldAfterRun) << "the program's run returned holding the target";
    EXPECT_FALSE(win::targetTurnHeld());
    commandsTurn = nullptr;
}

}  // namespace
}  // namespace qel::test::macro
