// INT2: the real-time trace and coverage services, and the monitor-state
// word that INT 99 reads through them.
#pragma once

#include <cstdint>

namespace qel::macro {

class MacroMachine;

std::uint32_t dispatchTraceService(MacroMachine& machine, std::uint32_t n);

}  // namespace qel::macro
