/*
 * C entry points over the one shared SourceInfo object: the calls forward to it and turn its
 * results into plain integers, so the check flag, the edit count and the main window are common to
 * all callers.
 */
#include "core/api/srcinfo.h"
#include "core/symbols/source_info.h"

using qel::core::sourceInfo;

extern "C" {

void SRCINFO_TimeStamp_SetLoadFileInfo(const char* path, std::int32_t kind, std::int32_t time) {
    // Null becomes empty text, because a string_view must not be built from a null pointer.
    sourceInfo().setLoadFileInfo(path ? path : "", kind, time);
}
void SRCINFO_TimeStamp_SetCheckFlag() { sourceInfo().setCheckFlag(true); }
void SRCINFO_TimeStamp_ClearCheckFlag() { sourceInfo().setCheckFlag(false); }
std::int32_t SRCINFO_TimeStamp_IsCheckFlag() { return sourceInfo().checkFlag(); }
int SRCINFO_TimeStamp_CheckSrcFileTimeStamp() { return sourceInfo().checkSrcFileTimeStamp(); }
qel::WindowHandle SRCINFO_SetMainFrame(qel::WindowHandle window) { return sourceInfo().setMainFrame(window); }
std::int32_t SRCINFO_Edit_IncrementNumOfEdit() { return sourceInfo().incrementEdits(); }
std::int32_t SRCINFO_Edit_DecrementNumOfEdit() { return sourceInfo().decrementEdits(); }
std::int32_t SRCINFO_Edit_GetNumOfEdit() { return sourceInfo().edits(); }
int SRCINFO_Edit_IsNotExistedEditMode() { return sourceInfo().isNotExistedEditMode(); }
int SRCINFO_GetSrcFileFullPath(const char* name, const char** path) {
    const char* found = name ? sourceInfo().getSrcFileFullPath(name) : nullptr;
    // On a miss the caller's path variable keeps its old value.
    if (!found) return 0;
    // A null path still ends in 1, so a caller can ask just whether the name resolves.
    if (path) *path = found;
    return 1;
}

}
