/*
 * Copies the three library handles out of the application object afresh at each call, caching
 * nothing.
 */
#include "host/frame/automation/automation_modules.h"

#include "host/frame/app/vqb_core_app.h"

namespace qel::host::automation {

AutomationModules automationModules() {
    const auto& app = vqbApp();
    return {app.GetVqbDllInstance(), app.GetVqbGuiDllInstance(), app.GetParlexDllInstance()};
}

}  // namespace qel::host::automation
