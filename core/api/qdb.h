// The busy-wait pump and the core's progress dialogs.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <cstdio>

extern "C" {
// Delivers pending messages; 1 when a cancel was requested meanwhile, else 0.
QEL_EXPORT std::int32_t QDB_EventLoop();

QEL_EXPORT qel::WindowHandle qdbSetToplevel(qel::WindowHandle window);
QEL_EXPORT qel::WindowHandle qdbGetToplevel();
QEL_EXPORT qel::WindowHandle qdbCreateGenericDialog(qel::WindowHandle owner, const char* title,
                                                    const char* message,
                                                    std::int32_t maxTextLength,
                                                    void (*onCancel)());
QEL_EXPORT void qdbRedrawGenericDialog(const char* text, std::int32_t unused);
QEL_EXPORT std::int32_t qdbDestroyGenericDialog(qel::WindowHandle dialog);
QEL_EXPORT qel::WindowHandle qdbCreateMonitorDialog(qel::WindowHandle owner);
QEL_EXPORT void qdbMonitorRedraw(std::FILE* file);
}
