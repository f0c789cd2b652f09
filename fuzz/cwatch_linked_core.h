// The core's expression functions the C watch calls, taken from the core
// linked into the program as the host binds them by name.
#pragma once

#include "core/api/cexp.h"
#include "core/api/err.h"
#include "host/frame/app/core_functions.h"

#include <cstdint>

namespace qel::fuzz {

inline qel::host::CoreFunctions cwatchLinkedCore() {
    qel::host::CoreFunctions core;
    core.CEXP_Get_Symbol_Node = CEXP_Get_Symbol_Node;
    core.CEXP_Delete_Symbol_Node = CEXP_Delete_Symbol_Node;
    core.CEXP_Gen_TreeWithMode = CEXP_Gen_TreeWithMode;
    core.CEXP_Gen_Tree_RRAM = CEXP_Gen_Tree_RRAM;
    // The radix travels as an int between the libraries.
    core.CEXP_Print_Watch_DATA_QDB = [](ANSWER_tag* answer, char* type, char* value, char* detail, int radix) {
        return CEXP_Print_Watch_DATA_QDB(answer, type, value, detail, static_cast<Radix>(radix));
    };
    core.CEXP_Print_Watch_DATA_QDB_RRAM = [](ANSWER_tag* answer, char* type, char* value, char* detail, int radix,
                                             std::int32_t* status) {
        return CEXP_Print_Watch_DATA_QDB_RRAM(answer, type, value, detail, static_cast<Radix>(radix), status);
    };
    core.CEXP_Get_UpDown_Addr = CEXP_Get_UpDown_Addr;
    core.GetCppDB = GetCppDB;
    core.ERR_SetErrID = ERR_SetErrID;
    core.ERR_GetErrID = ERR_GetErrID;
    core.ERR_SetErrstr = ERR_SetErrstr;
    return core;
}

}  // namespace qel::fuzz
