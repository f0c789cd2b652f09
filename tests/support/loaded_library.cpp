/*
 * The constructor takes one dlopen reference and the destructor drops it; a failed open leaves a
 * null handle and the loader's reason.
 */
#include "tests/support/loaded_library.h"

#include <dlfcn.h>

namespace qel::test {

void* openBuiltLibrary(const std::string& fileName, int flags) {
    // RTLD_NOLOAD loads nothing, yet a hit still adds a reference, so either return needs its own
    // dlclose.
    if (void* held = ::dlopen(fileName.c_str(), flags | RTLD_NOLOAD)) return held;
    return ::dlopen((std::string(QELVAR_LIB_DIR) + "/" + fileName).c_str(), flags);
}

LoadedLibrary::LoadedLibrary(const std::string& fileName) {
    handle_ = openBuiltLibrary(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = ::dlerror();
        error_ = why ? why : "cannot open " + fileName;
    }
}

LoadedLibrary::~LoadedLibrary() {
    if (handle_) ::dlclose(handle_);
}

}  // namespace qel::test
