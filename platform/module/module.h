// Shared libraries loaded by path and entry points looked up by name.
//
// The module handle is the handle dlopen returned, so any client that can
// call dlopen itself (a Python ctypes program included) can hand one to our
// libraries, and a handle we return works with dlsym and dlclose.
#pragma once

#include "platform/portable_types.h"

#include <string>

namespace qel::module {

// Loads the library with every symbol resolved at once (a library that
// lacks one of its own dependencies fails here, not at its first call).
// A name without a slash is searched for as dlopen does. Null on failure.
ModuleHandle loadModule(const char* path);
// Null for a null handle or name (never the process-wide search that dlsym
// does for a null handle) and for a name the module does not export.
void* findEntryPoint(ModuleHandle module, const char* name);
// True when the module was released; false for a null or unknown handle.
bool freeModule(ModuleHandle module);

// Owns one load of a library; frees it when it goes away.
class Module {
public:
    Module() = default;
    static Module load(const std::string& path);
    // Takes over a handle loadModule or dlopen returned.
    static Module adopt(ModuleHandle handle);

    ~Module();
    Module(Module&& other) noexcept;
    Module& operator=(Module&& other) noexcept;
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    explicit operator bool() const { return handle_ != nullptr; }
    ModuleHandle handle() const { return handle_; }
    // Why the last load failed, as the dynamic loader put it.
    const std::string& error() const { return error_; }

    void* entryPoint(const char* name) const { return findEntryPoint(handle_, name); }
    // Gives up ownership; the caller frees the handle.
    ModuleHandle release();

private:
    ModuleHandle handle_ = nullptr;
    std::string error_;
};

}  // namespace qel::module
