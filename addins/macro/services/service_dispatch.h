// The three service instructions of a macro program: INT (debugger services
// 0-105, window services from 200), INT2 (trace and coverage) and SYSCOM
// (command lines). Each gives the value the instruction puts into R0.
#pragma once

#include <cstdint>
#include <functional>

namespace qel::macro {

class MacroMachine;

std::uint32_t DispatchService(MacroMachine& machine, std::uint32_t n);
std::uint32_t DispatchService2(MacroMachine& machine, std::uint32_t n);
std::uint32_t DispatchSysCom(MacroMachine& machine, std::uint32_t n);

// The custom window's services (INT 200 and up), when a window library part
// is present; without one they stop the program as unknown services do.
using WindowServiceDispatcher = std::function<std::uint32_t(MacroMachine&, std::uint32_t)>;
void setWindowServiceDispatcher(WindowServiceDispatcher dispatcher);

}  // namespace qel::macro
