// Environment > Start Up: the function the program starts at, kept in the
// initialisation file.
#pragma once

#include "host/frame/app/core_functions.h"
#include "platform/portable_types.h"

#include <cstddef>
#include <string>

namespace qel::host {

// The core hands the setting out in a buffer of this size, its end included.
inline constexpr std::size_t kStartupSymbolBuffer = 1024;

// Empty when nothing is set.
QEL_EXPORT std::string readStartupSymbol(const CoreFunctions& core);
// Stored as given: no function need exist by that name yet.
QEL_EXPORT void writeStartupSymbol(const CoreFunctions& core, const std::string& symbol);

}  // namespace qel::host
