// The blocks the commands keep, as exported data and accessors.
#include "core/api/in3.h"
#include "core/target/monitor/monitor.h"

using qel::core::monitor::monitor;

namespace {
// Hands out raw pointers into the monitor's own state, configuration and event-table storage, so a
// write through one changes the data the commands themselves use. The same addresses are available
// as pointer variables and through accessor functions.
std::int32_t* eventTable(std::size_t which) { return monitor().events.table(which).data(); }
}  // namespace

extern "C" {

// These initialisers call monitor() during static initialisation, so it must already work then.
// The accessors below ask the monitor again and do not read these variables.
std::int32_t* Info = monitor().context.state.words.data();
std::int32_t* Conf = monitor().context.config.words.data();
std::int32_t* Event_RP = eventTable(0);
std::int32_t* Event_SRP = eventTable(1);
std::int32_t* Event_HB = eventTable(2);
std::int32_t* Event_SHB = eventTable(3);

std::int32_t* IN3_Get_Info() { return monitor().context.state.words.data(); }
std::int32_t* IN3_Get_Conf_Info() { return monitor().context.config.words.data(); }
std::int32_t* IN3_Get_Event_RP() { return eventTable(0); }
std::int32_t* IN3_Get_Event_SRP() { return eventTable(1); }
std::int32_t* IN3_Get_Event_HB() { return eventTable(2); }
std::int32_t* IN3_Get_Event_SHB() { return eventTable(3); }

}
