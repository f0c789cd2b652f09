#pragma once
// What watches the bus of an emulator board: the trace, the events, the
// protection and the measurement channels.

#include <cstdint>

#include "simtarget/event_unit.h"
#include "simtarget/measurement_unit.h"
#include "simtarget/protection_map.h"
#include "simtarget/trace_recorder.h"

namespace qel::sim {

struct BusUnits {
    TraceRecorder trace;
    EventUnit events;
    ProtectionMap protection;
    MeasurementUnit measurement;
    // Kind "A" records a trace but has neither events nor protection.
    bool emulator = true;

    // Why the last stop happened, beyond its cause digit.
    int breakEvent = 0;
    uint32_t violation = 0;  // 1 read, 2 write, 4 fetch
};

}  // namespace qel::sim
