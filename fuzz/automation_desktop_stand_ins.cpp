// The few desktop functions the automation methods call, without the
// desktop: the libraries are this program itself (the real core linked in,
// the board transport beside it, no command language), errors go to the
// core's real error state and are shown nowhere, no script window is open
// and no close is ever held.
#include "core/api/err.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/app/held_close.h"
#include "host/frame/automation/automation_modules.h"
#include "host/frame/errors/err_functions.h"
#include "host/srcwin/scri_functions.h"
#include "host/srcwin/script_output.h"

#include <dlfcn.h>

namespace qel::host {

namespace automation {

AutomationModules automationModules() {
    static const ModuleHandle self = ::dlopen(nullptr, RTLD_NOW);
    return {self, nullptr, self};
}

}  // namespace automation

bool closeHeld() { return false; }

// No script window: the count of whole command lines is the program's own.
int& ScriptOutput::WholeLine::lines() {
    static int count = 0;
    return count;
}

}  // namespace qel::host

std::int32_t ERR_DispErrMsg() { return ERR_GetErrID() != 0 ? 1 : 0; }

void SCRI_Puts(const char*) {}

qel::host::ScriptConsole* GetScrWnd() { return nullptr; }
