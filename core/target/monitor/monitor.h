// The core library's one conversation with the target's monitor: the protocol
// state, the blocks the commands keep, and the command families on top.
#pragma once

#include "core/target/monitor/configuration_command.h"
#include "core/target/monitor/coverage_commands.h"
#include "core/target/monitor/download_commands.h"
#include "core/target/monitor/event_commands.h"
#include "core/target/monitor/measurement_commands.h"
#include "core/target/monitor/memory_commands.h"
#include "core/target/monitor/monitor_context.h"
#include "core/target/monitor/ram_monitor_commands.h"
#include "core/target/monitor/run_commands.h"
#include "core/target/monitor/target_commands.h"
#include "core/target/monitor/trace_commands.h"

namespace qel::core::monitor {

class Monitor {
public:
    Monitor()
        : trace(context), run(context, trace), memory(context), download(context),
          target(context), configuration(context), coverage(context), ramMonitor(context),
          measurement(context), events(context) {}
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    MonitorContext context;
    TraceCommands trace;
    RunCommands run;
    MemoryCommands memory;
    DownloadCommands download;
    TargetCommands target;
    ConfigurationCommand configuration;
    CoverageCommands coverage;
    RamMonitorCommands ramMonitor;
    MeasurementCommands measurement;
    EventCommands events;
};

Monitor& monitor();

}  // namespace qel::core::monitor
