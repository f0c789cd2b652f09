// The event channel to the host: target and display events, the request
// records that go with some of them, and the cancel of a long operation.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

extern "C" {
QEL_EXPORT qel::WindowHandle EVT_SetHWND(qel::WindowHandle window);
QEL_EXPORT void EVT_ConnectionStartCOM();
QEL_EXPORT std::int32_t EVT_ChkConnectionStartCOM();
QEL_EXPORT std::int32_t EVT_Happen(std::int32_t code);
QEL_EXPORT std::int32_t EVT_RequestMode(std::int32_t mode);

QEL_EXPORT void EVT_SetFunc(std::uint16_t line, const char* text, std::uint32_t value);
QEL_EXPORT void EVT_SetFile(std::uint16_t line, const char* text, std::uint32_t value);
QEL_EXPORT void EVT_SetUp(std::uint16_t line, const char* text, std::uint32_t value);
QEL_EXPORT void EVT_SetDown(std::uint16_t line, const char* text, std::uint32_t value);
// Each gives the stored line, text (null when empty) and value; returns the value.
QEL_EXPORT std::uint32_t EVT_ChkFunc(std::uint16_t* line, const char** text, std::uint32_t* value);
QEL_EXPORT std::uint32_t EVT_ChkFile(std::uint16_t* line, const char** text, std::uint32_t* value);
QEL_EXPORT std::uint32_t EVT_ChkUp(std::uint16_t* line, const char** text, std::uint32_t* value);
QEL_EXPORT std::uint32_t EVT_ChkDown(std::uint16_t* line, const char** text, std::uint32_t* value);

QEL_EXPORT void EVT_SetLoadfile(const char* path, std::int32_t mode);
QEL_EXPORT void EVT_ChkLoadfile(const char** path, std::int32_t* mode);

// Asks the long operation in progress to stop (reported by QDB_EventLoop).
QEL_EXPORT void EVT_Cancel();
// The host's shortcut-key table and its window; two nulls when it is destroyed.
QEL_EXPORT std::int32_t EVT_SetAccelData(void* table, qel::WindowHandle window);
}
