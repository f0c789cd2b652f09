// The load layer: reading program files into the symbol tables and the
// debugging-information database.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

extern "C" {
// Drops the loaded program: source and line tables, symbol tables and the
// debugging-information database. Always 1.
QEL_EXPORT std::int32_t LOAD_Close();
}
