/*
 * Rewrites path text into the backslash form and cuts out its last component, working on
 * characters alone. The string functions do the work, and the buffer forms pass their results to
 * one bounded copy.
 */
#include "core/symbols/dos_path.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace qel::core {
namespace {

bool copyBounded(std::string_view text, char* out, std::size_t outSize) {
    if (!out || outSize == 0) return false;
    if (text.size() >= outSize) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return true;
}

}  // namespace

std::string convertPathToDos(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    std::size_t from = 0;
    // "//c/src" gives "c:\src", as copying resumes at the separator at index 3. "//srv/x" has "r"
    // there and keeps both leading separators.
    if (path.size() >= 4 && ((path.substr(0, 2) == "//" && path[3] == '/') ||
                             (path.substr(0, 2) == "\\\\" && path[3] == '\\'))) {
        out.push_back(path[2]);
        out.push_back(':');
        from = 3;
    }
    for (std::size_t i = from; i < path.size(); ++i) out.push_back(path[i] == '/' ? '\\' : path[i]);
    return out;
}

std::string_view pathBaseName(std::string_view path) {
    // Stops at index 1, so "\boot" comes back whole, while "src\" gives an empty text.
    for (std::size_t i = path.size(); i-- > 1;) {
        if (path[i] == '/' || path[i] == '\\' || path[i] == ':') return path.substr(i + 1);
    }
    return path;
}

bool ConvertPathToDos(const char* path, char* out, std::size_t outSize) {
    return copyBounded(path ? convertPathToDos(path) : std::string(), out, outSize);
}

bool PathBaseName(const char* path, char* out, std::size_t outSize) {
    if (!path || !*path) return true;  // writes nothing
    return copyBounded(pathBaseName(path), out, outSize);
}

}  // namespace qel::core
