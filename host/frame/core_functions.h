// The core library's entry points that the host calls, bound by name from the
// application's core module the first time they are needed.
//
// One list gives each entry point its name and type; the table of function
// pointers is generated from it, so a name is written once.
#pragma once

#include "core/api/env.h"
#include "core/api/err.h"
#include "core/api/evt.h"
#include "core/api/exp.h"
#include "core/api/in1.h"
#include "platform/portable_types.h"

#define QEL_HOST_CORE_FUNCTIONS(X)                                                   \
    X(ERR_SetErrID) X(ERR_GetErrID) X(ERR_InitTable) X(ERR_SetErrdata)               \
    X(ERR_GetErrdata) X(ERR_SetErrstr) X(ERR_GetErrstr) X(ENV_Get_LANG)              \
    X(EVT_Cancel) X(IN1_Check_run) X(IN1_Check_running) X(IN1_IsStep)

namespace qel::host {

struct CoreFunctions {
#define QEL_CORE_FUNCTION_SLOT(name) decltype(&::name) name = nullptr;
    QEL_HOST_CORE_FUNCTIONS(QEL_CORE_FUNCTION_SLOT)
#undef QEL_CORE_FUNCTION_SLOT
};

// The entry points of the application's core module, bound on first use and
// again whenever the module changes. A missing name is reported by the binder
// (MissingEntryPoint); the names before it stay bound.
QEL_EXPORT const CoreFunctions& coreFunctions();

// Looks one entry point up in the application's core module without the
// binder's message: null when there is no core module or no such name. For
// the entry points the host may run without.
void* findCoreEntryPoint(const char* name);

}  // namespace qel::host
