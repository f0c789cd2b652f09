// Connects the monitor to the rest of the core: the transport bound by the
// frame, the target events, the link time-out setting and the window pump.
#pragma once

#include "core/target/monitor/monitor.h"

namespace qel::core::monitor {

void connectToCore(Monitor& monitor);

// The monitor's clock as the core wires it: its pause keeps the windows
// alive (what a test that replaced the clock puts back).
TickSource coreTicks();

}  // namespace qel::core::monitor
