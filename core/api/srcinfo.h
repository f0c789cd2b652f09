// Source information exported by the core library: the warning for sources
// newer than the loaded program, the count of open source editors, and the
// resolution of a source name to an existing file.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

extern "C" {
// A time of -1 is replaced by the file's modification time when readable.
QEL_EXPORT void SRCINFO_TimeStamp_SetLoadFileInfo(const char* path, std::int32_t kind,
                                                  std::int32_t time);
QEL_EXPORT void SRCINFO_TimeStamp_SetCheckFlag();
QEL_EXPORT void SRCINFO_TimeStamp_ClearCheckFlag();
QEL_EXPORT std::int32_t SRCINFO_TimeStamp_IsCheckFlag();
// 1: go on; 0: the person declined the warning (error 6800).
QEL_EXPORT int SRCINFO_TimeStamp_CheckSrcFileTimeStamp();
QEL_EXPORT qel::WindowHandle SRCINFO_SetMainFrame(qel::WindowHandle window);
QEL_EXPORT std::int32_t SRCINFO_Edit_IncrementNumOfEdit();
QEL_EXPORT std::int32_t SRCINFO_Edit_DecrementNumOfEdit();
QEL_EXPORT std::int32_t SRCINFO_Edit_GetNumOfEdit();
// 1 when no source editor is open; else error 6801 and 0.
QEL_EXPORT int SRCINFO_Edit_IsNotExistedEditMode();
// 1 and the path (valid until the next call) of the first existing candidate; else 0.
QEL_EXPORT int SRCINFO_GetSrcFileFullPath(const char* name, const char** path);
}
