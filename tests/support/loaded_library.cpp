#include "tests/support/loaded_library.h"

#include <dlfcn.h>

namespace qel::test {

LoadedLibrary::LoadedLibrary(const std::string& fileName) {
    const std::string path = std::string(QELVAR_LIB_DIR) + "/" + fileName;
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = ::dlerror();
        error_ = why ? why : "cannot open " + path;
    }
}

LoadedLibrary::~LoadedLibrary() {
    if (handle_) ::dlclose(handle_);
}

}  // namespace qel::test
