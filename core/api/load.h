// The load layer: reading program files into the symbol tables and the
// debugging-information database, and looking names up in them.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

extern "C" {
// Drops the loaded program: source and line tables, symbol tables and the
// debugging-information database. Always 1.
QEL_EXPORT std::int32_t LOAD_Close();

// The name of a label or symbol with that value (kind 0: labels first, kind
// 1: symbols first), in a buffer valid until the next call; null with error
// 1561 when there is none, 1580 for another kind.
QEL_EXPORT const char* LOAD_ValToSym(std::int32_t kind, std::uint32_t value);
}
