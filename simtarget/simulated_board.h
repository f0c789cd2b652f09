#pragma once
// Everything one simulated board consists of, wired together: memory,
// registers, interpreter, run control and the monitor that answers on a link.

#include "simtarget/bus_units.h"
#include "simtarget/command_dispatcher.h"

#include <memory>
#include "simtarget/instruction_interpreter.h"
#include "simtarget/monitor_session.h"
#include "simtarget/register_file.h"
#include "simtarget/run_control.h"
#include "simtarget/sim_options.h"
#include "simtarget/target_memory.h"

namespace qel::sim {

// The identity a board of these options reports before any download: the
// shipped firmware, except that a kind-"A" board, whose firmware the host
// replaces over the LAN link, starts with an older one.
MonitorIdentity initialIdentity(const SimOptions& options);

class SimulatedBoard {
public:
    explicit SimulatedBoard(const SimOptions& options);

    TargetMemory memory;
    RegisterFile registers;
    // Kind "A" and the emulator kinds watch their bus; the others do not.
    std::unique_ptr<BusUnits> units;
    InstructionInterpreter interpreter;
    RunControl run;
    MonitorDispatcher monitor;
    MonitorSession session;
};

}  // namespace qel::sim
