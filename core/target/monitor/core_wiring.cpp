#include "core/target/monitor/core_wiring.h"

#include "core/target/core_frame.h"
#include "core/target/monitor/link/com_link.h"
#include "core/target/monitor/commands/monitor_command_codes.h"
#include "core/target/settings_keys.h"
#include "core/target/error_state.h"
#include "core/target/target_link_hooks.h"
#include "platform/window/message_pump.h"

#include <chrono>
#include <thread>

namespace qel::core::monitor {

void connectToCore(Monitor& monitor) {
    static ComLink link(coreFrame().transport());
    auto& context = monitor.context;
    context.protocol.setLink(&link);
    context.hooks.raiseEvent = [](std::int32_t code) { coreFrame().events().happen(code); };
    context.hooks.linkTimeOut = [] {
        return coreFrame().transport().heldAfterAsking(coreFrame().settings().linkTimeOut());
    };
    context.hooks.serviceAvailable = [](std::int32_t query) { return targetServiceAvailable(query); };
    // The second layer's event-trigger read is not supported by any target.
    context.hooks.readEventTrigger = [](std::int32_t, std::int32_t, std::span<std::int32_t>) {
        errorState().setError(kErrNotSupported);
        return false;
    };
    context.protocol.setTicks(coreTicks());
}

TickSource coreTicks() {
    // Waits keep the windows alive; a STOP given meanwhile stays bound to
    // the operation that asked for the wait. The operation holds the
    // target's turn (its next command must come after the pause), so what
    // the pump delivers finds the target busy.
    TickSource ticks = systemTicks();
    ticks.pause = [] {
        win::messagePump().pumpPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    return ticks;
}

}  // namespace qel::core::monitor
