// SYSCOM: a command line for the debugger's command language (0) or a
// program of the system (1).
#pragma once

#include "addins/macro/services/service_call.h"

#include <string>
#include <string_view>
#include <vector>

namespace qel::macro {

inline constexpr std::size_t kMaxCommandLine = 1023;
// Output of a system program shown in the script window; the rest is dropped.
inline constexpr std::size_t kMaxSystemOutput = 65536;

std::uint32_t SysComCommandLine(ServiceCall& call);
std::uint32_t SysComSystem(ServiceCall& call);

// True when the first word of the command is one the settings allow.
bool systemCommandAllowed(const std::vector<std::string>& words, const std::vector<std::string>& allowed);

}  // namespace qel::macro
