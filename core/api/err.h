// The process-wide error state: the current error number and ten parameter
// slots that fill the placeholders of its message text.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

extern "C" {
QEL_EXPORT void ERR_SetErrID(std::uint32_t error);
QEL_EXPORT std::uint32_t ERR_GetErrID();
QEL_EXPORT void ERR_InitTable();
QEL_EXPORT void ERR_SetErrdata(std::int32_t slot, std::uint32_t value);
QEL_EXPORT std::uint32_t ERR_GetErrdata(std::int32_t slot);
QEL_EXPORT void ERR_SetErrstr(std::int32_t slot, const char* text);
QEL_EXPORT const char* ERR_GetErrstr(std::int32_t slot);
}
