/*
 * Wires one board together from its options. Members are built in declaration order, so run
 * control, the monitor and the session receive references to parts that already exist; the
 * constructor body then attaches the bus units, sets the pace and resets the registers.
 */
#include "simtarget/simulated_board.h"

namespace qel::sim {

MonitorIdentity initialIdentity(const SimOptions& options) {
    // An unlisted kind falls back to the first table entry, so the identity's kind can differ from
    // the requested one.
    const auto info = monitorKind(options.kind).value_or(kMonitorKinds[0]);
    MonitorIdentity identity;
    identity.kind = info.kind;
    identity.kindId = info.kindId;
    identity.version = options.version.value_or(info.kind == 'A' ? kOlderVersion : kShippedVersion);
    return identity;
}

namespace {
std::unique_ptr<BusUnits> unitsFor(const SimOptions& options) {
    if (options.kind == 'F' || options.kind == '1') return nullptr;
    auto units = std::make_unique<BusUnits>();
    units->emulator = options.kind != 'A';
    units->trace.setByteWideAreas(options.byteWideAreas);
    return units;
}
}  // namespace

SimulatedBoard::SimulatedBoard(const SimOptions& options)
    : memory(options.areas),
      units(unitsFor(options)),
      run(memory, registers, interpreter),
      monitor(run, memory, registers, initialIdentity(options), units.get()),
      session(run, monitor) {
    run.attachUnits(units.get());
    session.setPace(std::chrono::milliseconds(options.paceMilliseconds));
    registers.reset(monitor.resetVector());
}

}  // namespace qel::sim
