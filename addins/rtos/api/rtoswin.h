// The exports of libqelvarRTOSWin.so: four per window kind, the names a
// window-definition entry gives. None takes an argument but the create
// exports, which take the window id the host assigned to the kind's command.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

extern "C" {
// Kernel state (up to nine windows).
QEL_EXPORT std::int32_t InitializeMDIChildFrame();
QEL_EXPORT std::int32_t CreateMDIChildFrame(std::int32_t windowId);
QEL_EXPORT std::int32_t IsEnableToOpenMDIChildFrame();
QEL_EXPORT std::int32_t GetOptionMenuID();
// Kernel trace.
QEL_EXPORT std::int32_t InitializeKNTraceWindow();
QEL_EXPORT std::int32_t CreateKNTraceWindow(std::int32_t windowId);
QEL_EXPORT std::int32_t IsEnableToOpenKNTraceWindow();
QEL_EXPORT std::int32_t GetOptionMenuIDKNTraceWindow();
// Kernel analysis.
QEL_EXPORT std::int32_t InitializeKNAnalyzeWindow();
QEL_EXPORT std::int32_t CreateKNAnalyzeWindow(std::int32_t windowId);
QEL_EXPORT std::int32_t IsEnableToOpenKNAnalyzeWindow();
QEL_EXPORT std::int32_t GetOptionMenuIDKNAnalyzeWindow();
// Task pause.
QEL_EXPORT std::int32_t InitializeKNTskPauseWindow();
QEL_EXPORT std::int32_t CreateKNTskPauseWindow(std::int32_t windowId);
QEL_EXPORT std::int32_t IsEnableToOpenKNTskPauseWindow();
QEL_EXPORT std::int32_t GetOptionMenuIDKNTskPauseWindow();
// Task trace, for any real-time OS.
QEL_EXPORT std::int32_t InitializeOSTraceWindow();
QEL_EXPORT std::int32_t CreateOSTraceWindow(std::int32_t windowId);
QEL_EXPORT std::int32_t IsEnableToOpenOSTraceWindow();
QEL_EXPORT std::int32_t GetOptionMenuIDOSTraceWindow();
// Task analysis, for any real-time OS.
QEL_EXPORT std::int32_t InitializeOSAnalyzeWindow();
QEL_EXPORT std::int32_t CreateOSAnalyzeWindow(std::int32_t windowId);
QEL_EXPORT std::int32_t IsEnableToOpenOSAnalyzeWindow();
QEL_EXPORT std::int32_t GetOptionMenuIDOSAnalyzeWindow();
}
