// The functions by which a macro program's runs reach the host's Stop
// command: while one runs, with or without a script window, Stop asks it to
// stop.
#pragma once

#include "platform/portable_types.h"

extern "C" {
QEL_EXPORT void SCRI_ProgramStarted();
QEL_EXPORT void SCRI_ProgramEnded();
// 1 once the Stop command has asked the running programs to stop.
QEL_EXPORT int SCRI_CheckProgramStop();
}
