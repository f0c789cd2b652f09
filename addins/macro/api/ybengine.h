// The macro engine library's exports, looked up by name by the host program
// and the command language.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

extern "C" {
// Runs the module at the path; a program that waits for window messages is
// handed to a custom window.
QEL_EXPORT void LoadMacroFile(const char* path);
// Runs a module as a command with its arguments (argv[0] is not read);
// 1 when the program did its work, 0 with the current error set.
QEL_EXPORT int LoadMacroCommand(const char* path, int argc, char** argv);
// Frees the values macro programs share (the debugger's exit event).
QEL_EXPORT void DEZU_exit_event();

// The add-in window entry points of the custom window (window id 40623).
// Makes the window template; 1 when it exists.
QEL_EXPORT int InitializeMDIChildFrame();
// Opens a custom window for the program waiting for one; 0 with ten open
// or when the window could not be made.
QEL_EXPORT int CreateMDIChildFrame(std::int32_t windowId);
QEL_EXPORT int IsEnableToOpen();
QEL_EXPORT unsigned GetOptionMenuID();
}
