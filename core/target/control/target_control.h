// Target control's state, kept once per library: the link to the monitor,
// the read cache, the register copy, run control, the breakpoint table, the
// RAM monitor area, the connection, and the second layer's clock, set-up,
// measurement, combinations, protection, map and trace.
#pragma once

#include "core/target/control/breakpoint_table.h"
#include "core/target/control/combinations.h"
#include "core/target/control/connection.h"
#include "core/target/control/measurement.h"
#include "core/target/control/memory_map.h"
#include "core/target/control/protection.h"
#include "core/target/control/ram_monitor_area.h"
#include "core/target/control/read_cache.h"
#include "core/target/control/run_control.h"
#include "core/target/control/run_status.h"
#include "core/target/control/second_layer_setup.h"
#include "core/target/control/target_clock.h"
#include "core/target/control/target_memory.h"
#include "core/target/control/target_registers.h"
#include "core/target/control/trace_settings.h"
#include "core/target/control/trace_views.h"
#include "core/target/control/transport_monitor_link.h"
#include "core/target/monitor/monitor.h"

#include <array>
#include <string>

namespace qel::core::control {

class TargetControl {
public:
    TargetControl();
    TargetControl(const TargetControl&) = delete;
    TargetControl& operator=(const TargetControl&) = delete;

    monitor::Monitor& monitor() { return monitor::monitor(); }
    TransportMonitorLink& link() { return link_; }
    ReadCache& cache() { return cache_; }
    TargetMemory& memory() { return memory_; }
    TargetRegisters& registers() { return registers_; }
    RunControl& run() { return run_; }
    BreakpointTable& breakpoints() { return breakpoints_; }
    RamMonitorArea& ramMonitor() { return ramMonitor_; }
    Connection& connection() { return connection_; }
    TargetClock& clock() { return clock_; }
    SecondLayerSetup& setup() { return setup_; }
    RunStatus& runStatus() { return runStatus_; }
    Measurement& measurement() { return measurement_; }
    Combinations& combinations() { return combinations_; }
    Protection& protection() { return protection_; }
    MemoryMap& map() { return map_; }
    TraceSettings& traceSettings() { return traceSettings_; }
    TraceViews& traceViews() { return traceViews_; }

    // Hands the transport link to the monitor protocol.
    void attachLink();
    void raise(std::int32_t code);
    // The monitor kind character of the connected target.
    char kind() { return monitor().context.config.kind(); }
    bool highFunction() { return monitor().context.state[monitor::MonitorState::HighFunctionTarget] == 1; }
    std::int32_t serviceInfo(std::int32_t number);
    // Memory and coverage caches, and the register copy.
    void clearTargetCaches();
    void clearCoverageCache() { coverageCacheFill_ = 0; }
    bool initSecondLayer();
    std::string programPath();

    // File-name filters of kinds 293, 294 and 295.
    std::string& suffix(std::size_t index) { return suffixes_[index]; }

private:
    TransportMonitorLink link_;
    ReadCache cache_;
    TargetMemory memory_;
    TargetRegisters registers_;
    RunControl run_;
    BreakpointTable breakpoints_;
    RamMonitorArea ramMonitor_;
    Connection connection_;
    TargetClock clock_;
    SecondLayerSetup setup_;
    RunStatus runStatus_;
    Measurement measurement_;
    Combinations combinations_;
    Protection protection_;
    MemoryMap map_;
    TraceSettings traceSettings_;
    TraceViews traceViews_;
    std::int32_t coverageCacheFill_ = 0;
    std::array<std::string, 3> suffixes_{"*.xvn", "*.mot", "*.xvn"};
};

TargetControl& targetControl();

}  // namespace qel::core::control
