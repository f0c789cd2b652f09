// What happens when the core library is loaded into a process and unloaded
// from it.
#include "core/api/load.h"
#include "core/target/core_frame.h"
#include "core/target/target_link_hooks.h"

#include <dlfcn.h>

namespace {

// The handle of the module that holds this code, without keeping it loaded.
qel::ModuleHandle ownModule() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&ownModule), &info) == 0 || !info.dli_fname) {
        return nullptr;
    }
    void* handle = ::dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    // Dropping the extra reference keeps the handle valid: the library
    // itself is still loaded while it runs this.
    if (handle) ::dlclose(handle);
    return handle;
}

// The file layer and the dialogs read the instance from the frame.
__attribute__((constructor)) void attachCoreLibrary() {
    qel::core::coreFrame().setInstance(ownModule());
}

__attribute__((destructor)) void detachCoreLibrary() {
    LOAD_Close();
    qel::core::endTargetWorkOnExit();
}

}  // namespace
