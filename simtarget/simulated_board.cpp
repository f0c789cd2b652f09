#include "simtarget/simulated_board.h"

namespace qel::sim {

MonitorIdentity initialIdentity(const SimOptions& options) {
    const auto info = monitorKind(options.kind).value_or(kMonitorKinds[0]);
    MonitorIdentity identity;
    identity.kind = info.kind;
    identity.kindId = info.kindId;
    identity.version = options.version.value_or(info.kind == 'A' ? kOlderVersion : kShippedVersion);
    return identity;
}

SimulatedBoard::SimulatedBoard(const SimOptions& options)
    : memory(options.areas),
      run(memory, registers, interpreter),
      monitor(run, memory, registers, initialIdentity(options)),
      session(run, monitor) {
    registers.reset(monitor.resetVector());
}

}  // namespace qel::sim
