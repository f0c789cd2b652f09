/*
 * Fills a table of core-library pointers once for a given core module handle and hands out a
 * reference to it, and offers a separate lookup of a single name.
 */
#include "host/frame/core_functions.h"

#include "host/frame/vqb_core_app.h"
#include "platform/module/proc_binder.h"

namespace qel::host {

const CoreFunctions& coreFunctions() {
    static CoreFunctions functions;
    static ModuleHandle boundTo = nullptr;
    const ModuleHandle core = vqbApp().GetVqbDllInstance();
    // Until a first core module is there both handles are null, so the table is returned unbound,
    // with null pointers.
    if (core != boundTo) {
        functions = {};
#define QEL_CORE_FUNCTION_BIND(name) module::ProcBinder(functions.name, core, #name);
        QEL_HOST_CORE_FUNCTIONS(QEL_CORE_FUNCTION_BIND)
#undef QEL_CORE_FUNCTION_BIND
        // Only a complete binding is kept; a failed one is tried again.
        boundTo = core;
    }
    return functions;
}

void* findCoreEntryPoint(const char* name) {
    const ModuleHandle core = vqbApp().GetVqbDllInstance();
    return core ? module::findEntryPoint(core, name) : nullptr;
}

}  // namespace qel::host
