// The one way a library binds another's entry points by name.
//
// A library that lacks a name it should export is the wrong version; the
// binder stops the caller at the first missing name, loudly, instead of
// letting it fail later at a call through a null pointer:
//
//     ProcBinder(pERR_SetErrID, core, "ERR_SetErrID");
//     ProcBinder(pDemangle, core, kMangleDemangle);        // a C++ entry point
//     bindEntryPoints(core, ProcBinding{pA, "A"}, ProcBinding{pB, "B"});
//
// A missing name is reported (a beep and the message "Can not get the
// address of the function NAME." titled "Error") and then MissingEntryPoint
// is thrown. The variable is written before that, so it is null after a
// failed look-up; names after the missing one are not bound.
#pragma once

#include "platform/module/cpp_entry_point.h"
#include "platform/module/missing_entry_point.h"
#include "platform/module/module.h"

#include <type_traits>

namespace qel::module {

template <class T>
concept FunctionPointer = std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>;

template <FunctionPointer T>
T& ProcBinder(T& variable, ModuleHandle module, const char* name) {
    void* const address = findEntryPoint(module, name);
    variable = reinterpret_cast<T>(address);
    if (!address) reportMissingEntryPoint(name ? name : "");
    return variable;
}

template <FunctionPointer T>
T& ProcBinder(T& variable, ModuleHandle module, const CppEntryPoint& entry) {
    return ProcBinder(variable, module, entry.symbol);
}

// One row of a list of names to bind: the variable and its name.
template <FunctionPointer T>
struct ProcBinding {
    T& variable;
    const char* name;
};

template <FunctionPointer T>
ProcBinding(T&, const char*) -> ProcBinding<T>;

// Binds the rows in order; the first missing name ends the binding there.
template <FunctionPointer... T>
void bindEntryPoints(ModuleHandle module, ProcBinding<T>... rows) {
    (ProcBinder(rows.variable, module, rows.name), ...);
}

}  // namespace qel::module
