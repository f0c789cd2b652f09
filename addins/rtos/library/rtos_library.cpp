#include "addins/rtos/library/rtos_library.h"

#include "host/frame/app/vqb_core_app.h"
#include "platform/module/missing_entry_point.h"

namespace qel::rtos {

bool RtosLibrary::attach() {
    core_ = {};
    bound_ = false;
    try {
        bindRtosCore(core_, vqbApp().GetVqbDllInstance());
    } catch (const module::MissingEntryPoint&) {
        // Already shown to the person; the host must not see the library
        // fail, it only stops offering its windows.
        core_ = {};
        return false;
    }
    bound_ = true;
    return true;
}

void RtosLibrary::reset() {
    core_ = {};
    bound_ = false;
    templates_ = {};
}

RtosLibrary& rtosLibrary() {
    static RtosLibrary library;
    return library;
}

}  // namespace qel::rtos
