// What happens when the core library is loaded into a process and unloaded
// from it.
#include "core/api/load.h"
#include "core/target/core_frame.h"
#include "core/target/target_link_hooks.h"

#include <cstdlib>
#include <dlfcn.h>

namespace {

// Set by an exit handler. The C library runs every exit handler, the other
// libraries' static destructors among them, before it runs this library's
// destructor; when the library is unloaded instead, its destructor runs
// first and the flag is still clear.
bool processExiting = false;

void noteProcessExit() { processExiting = true; }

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
    std::atexit(noteProcessExit);
}

__attribute__((destructor)) void detachCoreLibrary() {
    LOAD_Close();
    // At process exit the transport library has already torn its link down
    // (and the host its windows): stopping the target through it would call
    // into objects that are gone. The kernel closes the connection; a program
    // that wants the target stopped disconnects before it exits.
    if (processExiting) return;
    qel::core::endTargetWorkOnExit();
}

}  // namespace
