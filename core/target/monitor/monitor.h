// The core library's one conversation with the target's monitor: the protocol
// state, the blocks the commands keep, and the command families on top.
#pragma once

#include "core/target/monitor/commands/configuration_command.h"
#include "core/target/monitor/commands/coverage_commands.h"
#include "core/target/monitor/commands/download_commands.h"
#include "core/target/monitor/commands/event_commands.h"
#include "core/target/monitor/commands/measurement_commands.h"
#include "core/target/monitor/commands/memory_commands.h"
#include "core/target/monitor/monitor_context.h"
#include "core/target/monitor/commands/ram_monitor_commands.h"
#include "core/target/monitor/commands/run_commands.h"
#include "core/target/monitor/commands/target_commands.h"
#include "core/target/monitor/commands/trace_commands.h"

namespace qel::core::monitor {

// Joins one context to the command families built on it, so that a command of any family goes
// through the same protocol, state and settings.
class Monitor {
public:
    Monitor()
        : trace(context), run(context, trace), memory(context), download(context),
          target(context), configuration(context), coverage(context), ramMonitor(context),
          measurement(context), events(context) {}
    // The context cannot be copied either, since its protocol is built on its own state.
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    // Stays the first member: members are built in declaration order, whatever the constructor's
    // list says, and each family below is given this one. It is also destroyed last.
    MonitorContext context;
    // Stays ahead of run, whose constructor takes it.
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

// The first call builds and connects the instance; later ones return the same object.
Monitor& monitor();

}  // namespace qel::core::monitor
