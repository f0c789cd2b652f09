// Message texts formatted the way an error's "%s" receives them.
#pragma once

#include <cstdio>
#include <string>

namespace qel::core::loaders {

template <class... Args>
std::string loadText(const char* format, Args... args) {
    const int length = std::snprintf(nullptr, 0, format, args...);
    if (length <= 0) return {};
    std::string out(static_cast<std::size_t>(length), '\0');
    std::snprintf(out.data(), out.size() + 1, format, args...);
    return out;
}

}  // namespace qel::core::loaders
