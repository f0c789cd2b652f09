// The native form of a stored path. Header-only because the command language
// and the host's windows bind the core by name and cannot link its internals,
// yet every name they show the user must be the one this system opens.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace qel::core {

// A drive prefix such as "c:" at the start of the path.
inline bool hasDrivePrefix(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

// The name as this system opens it: separators become "/" and a drive
// prefix ("c:") is dropped, since the file system here has a single root.
inline std::string toNativePath(std::string_view stored) {
    if (hasDrivePrefix(stored)) stored.remove_prefix(2);
    std::string out(stored);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

// A ";"-separated list of stored folders, each in its native form.
inline std::string toNativePathList(std::string_view stored) {
    std::string out;
    for (;;) {
        const std::size_t semi = stored.find(';');
        out += toNativePath(stored.substr(0, semi));
        if (semi == std::string_view::npos) return out;
        out += ';';
        stored.remove_prefix(semi + 1);
    }
}

}  // namespace qel::core
