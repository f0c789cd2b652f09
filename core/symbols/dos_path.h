// Paths as program files write them: "\" or "/" separators, drive letters,
// network names. They are kept in that stored form ("\" separators) and only
// mapped to a native path at the moment a file is looked at or opened.
#pragma once

#include "core/symbols/native_path.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace qel::core {

// "/" becomes "\"; a one-letter drive written "//c/..." or "\\c\..." becomes "c:\...".
std::string convertPathToDos(std::string_view path);
// The text after the last "/", "\" or ":" (the first character never counts
// as a separator); the whole path when there is none.
std::string_view pathBaseName(std::string_view path);

// Fixed-buffer forms for callers that pass one. A result that does not fit
// is refused (empty output, false) rather than cut into another path.
bool ConvertPathToDos(const char* path, char* out, std::size_t outSize);
bool PathBaseName(const char* path, char* out, std::size_t outSize);

}  // namespace qel::core
