// The script output functions the libraries bind by name.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

namespace qel::host {
class ScriptConsole;
}

extern "C" {
QEL_EXPORT void SCRI_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
QEL_EXPORT void SCRI_Puts(const char* text);
// Null once no line will come: the input has ended.
QEL_EXPORT char* SCRI_Gets();
QEL_EXPORT std::int32_t SCRI_CheckStop();
QEL_EXPORT void SCRI_Puts_Time(const char* text);
QEL_EXPORT void SCRI_Pause(const char* message);
QEL_EXPORT void SCRI_Sleep(int seconds);
QEL_EXPORT void SCRI_ScriptOpen(const char* file, std::int32_t noRun);
QEL_EXPORT void SCRI_ScriptClose();
QEL_EXPORT void SCRI_LogOpen(const char* name);
QEL_EXPORT void SCRI_LogClose();
QEL_EXPORT void SCRI_EchoOn();
QEL_EXPORT void SCRI_EchoOff();
QEL_EXPORT int SCRI_CheckStopButton();
}

QEL_EXPORT qel::host::ScriptConsole* GetScrWnd();
QEL_EXPORT void SetScrWnd(qel::host::ScriptConsole* window);
