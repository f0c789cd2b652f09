// The entry points of the panel library, found by the host's add-in window
// loader through the names its definition file gives.
#pragma once

#include "platform/portable_types.h"

extern "C" {
QEL_EXPORT int InitializeGuiInputWindow();
QEL_EXPORT int CreateGuiInputWindow(int windowId);
QEL_EXPORT int IsEnableToOpenGuiInputWindow();
QEL_EXPORT int GetOptionMenuIDGuiInputWindow();
QEL_EXPORT int InitializeGuiOutputWindow();
QEL_EXPORT int CreateGuiOutputWindow(int windowId);
QEL_EXPORT int IsEnableToOpenGuiOutputWindow();
QEL_EXPORT int GetOptionMenuIDGuiOutputWindow();
}
