// Entry points that keep their C++ names (functions in a namespace, class
// members) are exported under their mangled symbols, which carry the full
// signature. A library that binds one by name needs that symbol; keep it
// beside the declaration it belongs to, in the library's public header:
//
//     namespace Mangle { QEL_EXPORT const char* demangle(const CVFunction*); }
//     inline constexpr qel::module::CppEntryPoint kMangleDemangle{
//         "Mangle::demangle(CVFunction const*)", "_ZN6Mangle8demangleEPK10CVFunction"};
//
// and let that library's tests check the pair with matchesDeclaration() and
// by binding the symbol from the built library, so that a changed signature
// cannot leave a stale symbol behind.
#pragma once

#include <optional>
#include <string>

namespace qel::module {

struct CppEntryPoint {
    const char* declaration;  // the demangled form: qualified name and parameter types
    const char* symbol;       // what the library exports and the binder looks up
};

// The readable form of a mangled symbol; nothing for a text that is not one.
std::optional<std::string> demangle(const char* symbol);

// True when the symbol demangles to exactly the declaration.
bool matchesDeclaration(const CppEntryPoint& entry);

}  // namespace qel::module
