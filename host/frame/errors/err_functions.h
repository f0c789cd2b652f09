// The host's error functions: set the core's current error in one call and
// show it. Exported with C++ names, overloaded by argument types, for the
// target GUI library, the add-in libraries and the macro engine.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

QEL_EXPORT void ERR_Init();
QEL_EXPORT void ERR_SetErrFunc();
QEL_EXPORT void ERR_ClearErrFunc();

QEL_EXPORT void ERR_SetErrMsg(std::int32_t number);
QEL_EXPORT void ERR_SetErrMsg(int number, std::uint32_t value);
QEL_EXPORT void ERR_SetErrMsg(int number, const char* text);
QEL_EXPORT void ERR_SetErrMsg(int number, std::uint32_t value, const char* text);
QEL_EXPORT void ERR_SetErrMsg(int number, const char* text, std::uint32_t value);

namespace qel::host {
// The kind ERR_DispErrMsg answers for a fatal error.
inline constexpr std::int32_t kErrorKindFatal = 2;
}  // namespace qel::host

// Each shows the current error (after setting it, in the forms with
// arguments) and returns its kind, 0 for a number no row holds.
QEL_EXPORT std::int32_t ERR_DispErrMsg();
QEL_EXPORT std::int32_t ERR_DispErrMsg(std::int32_t number);
QEL_EXPORT std::int32_t ERR_DispErrMsg(int number, std::uint32_t value);
QEL_EXPORT std::int32_t ERR_DispErrMsg(int number, const char* text);
QEL_EXPORT std::int32_t ERR_DispErrMsg(int number, std::uint32_t value, const char* text);
QEL_EXPORT std::int32_t ERR_DispErrMsg(int number, const char* text, std::uint32_t value);

QEL_EXPORT void ERR_AllDispErrMsg();
QEL_EXPORT void ERR_Beep();
