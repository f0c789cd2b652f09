/*
 * Turns a mangled symbol back into text through the C++ runtime and compares it, character for
 * character, with the declaration beside it.
 */
#include "platform/module/cpp_entry_point.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace qel::module {

std::optional<std::string> demangle(const char* symbol) {
    if (!symbol) return std::nullopt;
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it must be released with free.
    std::unique_ptr<char, decltype(&std::free)> text(
        abi::__cxa_demangle(symbol, nullptr, nullptr, &status), &std::free);
    if (status != 0 || !text) return std::nullopt;
    return std::string(text.get());
}

bool matchesDeclaration(const CppEntryPoint& entry) {
    const auto readable = demangle(entry.symbol);
    return readable && entry.declaration && *readable == entry.declaration;
}

}  // namespace qel::module
