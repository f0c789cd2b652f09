/*
 * Puts null checks around dlopen, dlsym and dlclose, and builds on them a Module that owns one
 * handle. A failed load gives an empty Module that carries the reason as text.
 */
#include "platform/module/module.h"

#include <dlfcn.h>
#include <utility>

namespace qel::module {

ModuleHandle loadModule(const char* path) {
    if (!path || !*path) return nullptr;
    // RTLD_LOCAL keeps the library's symbols out of the resolution of libraries loaded later.
    return ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

void* findEntryPoint(ModuleHandle module, const char* name) {
    if (!module || !name) return nullptr;
    return ::dlsym(module, name);
}

bool freeModule(ModuleHandle module) { return module && ::dlclose(module) == 0; }

Module Module::load(const std::string& path) {
    Module module;
    ::dlerror();  // forget any earlier failure
    module.handle_ = loadModule(path.c_str());
    if (!module.handle_) {
        // An empty path never reaches dlopen, so dlerror has nothing to report and the fixed text
        // is used.
        const char* why = ::dlerror();
        module.error_ = why ? why : "no library name given";
    }
    return module;
}

Module Module::adopt(ModuleHandle handle) {
    Module module;
    module.handle_ = handle;
    return module;
}

// freeModule ignores null, so empty, moved-from and released objects need no test here.
Module::~Module() { freeModule(handle_); }

Module::Module(Module&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

Module& Module::operator=(Module&& other) noexcept {
    if (this != &other) {
        freeModule(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

ModuleHandle Module::release() { return std::exchange(handle_, nullptr); }

}  // namespace qel::module
