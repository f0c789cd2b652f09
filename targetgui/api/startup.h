// The target GUI library's start-up, settings sheets and the host's lists.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

// {menu resource id of the host, window name}; the list ends with {0, null}.
struct QelOptionMenuEntry {
    std::int32_t menuId;
    const char* name;
};

extern "C" {
// 1: start-up goes on; 0: the application ends.
QEL_EXPORT int VqbInitInstance();
QEL_EXPORT int VqbOnEnvInit();

QEL_EXPORT int CreateEmemDialog(std::int32_t windowId);
QEL_EXPORT int InitializeEmemDialog();
QEL_EXPORT int IsEnabeleToOpenEmemDialog();
QEL_EXPORT int GetEmemDialogOptionMenuID();

// Both lists end with 0xFFFFFFFF.
QEL_EXPORT const std::uint32_t* GetToolBarButtonList();
QEL_EXPORT const std::uint32_t* GetToolBarDefault();
QEL_EXPORT const QelOptionMenuEntry* GetOptionMenuList();
}
