// Target control: the IN1_ exports.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

extern "C" {
// Reads `count` bytes of target memory through the read cache. 1, or 0 with
// the current error set (6601 for a range beyond the address space).
QEL_EXPORT int IN1_Get_Mem(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer);
// Whether [start, end] is mapped: 1 with *mapped set, or 0 with the current
// error (6601 beyond the address space, 6610 start above end, 6607 unmapped).
QEL_EXPORT int IN1_Check_Map(std::uint32_t start, std::uint32_t end, std::uint32_t* mapped,
                             std::uint32_t* attribute);
// The capability answer of the connected target for a service number.
QEL_EXPORT std::int32_t IN1_Get_service_info(std::int32_t number);
}
