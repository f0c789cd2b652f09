// The frame's table of core functions, for fuzz targets that run frame code
// without the frame: it holds just the core's own error functions, so errors
// land in the core's real error state (the core is linked in) and are shown
// nowhere.
#include "core/api/err.h"
#include "host/frame/app/core_functions.h"

namespace qel::host {

const CoreFunctions& coreFunctions() {
    static const CoreFunctions table = [] {
        CoreFunctions functions;
        functions.ERR_SetErrID = &::ERR_SetErrID;
        functions.ERR_GetErrID = &::ERR_GetErrID;
        functions.ERR_SetErrdata = &::ERR_SetErrdata;
        functions.ERR_GetErrdata = &::ERR_GetErrdata;
        functions.ERR_SetErrstr = &::ERR_SetErrstr;
        functions.ERR_GetErrstr = &::ERR_GetErrstr;
        return functions;
    }();
    return table;
}

}  // namespace qel::host
