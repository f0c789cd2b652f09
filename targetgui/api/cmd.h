// The command language's exports: the host binds them by name at start-up,
// the script interpreter and the macro engine bind CMD_parse.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

extern "C" {
// Binds the core library and loads the aliases and macros; 1 ready, 0 when a
// core entry point is missing (the binder has shown which).
QEL_EXPORT int CMD_Init();
// Runs one writable line (split in place); the command's result, 1 for an
// empty line, 0 with the current error set otherwise.
QEL_EXPORT int CMD_parse(char* line);
// Runs one line for a macro program, restricted: `exec` runs only programs
// whose name `systemCommands` lists, without a shell, and files written by
// commands must lie under `fileRoots` (both lists one item a line).
QEL_EXPORT int CMD_ParseRestricted(char* line, const char* fileRoots, const char* systemCommands);
// A core event, after every other receiver; 1 for the codes it handles.
QEL_EXPORT int CMD_Happen(std::int32_t code);
// Writes the aliases and macros back and empties both; 1 when both were written.
QEL_EXPORT int CMD_SaveAlias();
// The number of frames the up command has moved away from the program counter.
QEL_EXPORT std::int32_t CMD_SetUpDownCtr(std::int32_t value);
QEL_EXPORT std::int32_t CMD_GetUpDownCtr();
}
