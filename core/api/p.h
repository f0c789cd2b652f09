// Stand-ins for the standard file and console functions: a buffered file
// reader that reopens the file for every refill, and console output and
// program exit that show a message box instead (the library has no console).
#pragma once

#include "platform/portable_types.h"

#include <cstddef>
#include <cstdint>

// An open file; owned by the caller from P_fopen to P_fclose.
struct PFileRecord;

extern "C" {
// Mode letters: r/w/a select the access, b binary, n reopen flag.
QEL_EXPORT PFileRecord* P_fopen(const char* path, const char* mode);
QEL_EXPORT std::size_t P_fread(void* buffer, std::size_t itemSize, std::size_t itemCount,
                               PFileRecord* file);
// 0, -1 when the file cannot be closed, 1 for a null record.
QEL_EXPORT std::int32_t P_fclose(PFileRecord* file);
QEL_EXPORT std::int32_t P_printf(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
QEL_EXPORT std::int32_t P_exit(std::int32_t code);
QEL_EXPORT std::int32_t P_SetInstance(qel::ModuleHandle instance);
}
