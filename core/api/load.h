// Loaders and symbol look-up: the LOAD_ exports.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

extern "C" {
// The name of a label or symbol with that value (kind 0: labels first, kind
// 1: symbols first), in a buffer valid until the next call; null with error
// 1561 when there is none, 1580 for another kind.
QEL_EXPORT const char* LOAD_ValToSym(std::int32_t kind, std::uint32_t value);
}
