/*
 * Tests, completes and joins stored path texts that may use either separator. File system calls go
 * through toNativePath first, while the splitting and joining work on the text alone.
 */
#include "core/symbols/candidate_path.h"

#include "core/symbols/dos_path.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace qel::core {

bool candidateExists(std::string_view stored) {
    // stat would take wildcards as literal characters, so such names are refused beforehand.
    if (stored.empty() || stored.find_first_of("?*") != std::string_view::npos) return false;
    const std::string native = toNativePath(stored);
    struct stat status {};
    return !native.empty() && ::stat(native.c_str(), &status) == 0;
}

std::optional<std::string> absoluteCandidate(std::string_view stored) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(toNativePath(stored), error);
    if (error) return std::nullopt;
    std::string text = absolute.lexically_normal().string();
    // A text exactly as long as the buffer is refused too, which leaves a byte for a terminator.
    if (text.size() >= kPathBufferSize) return std::nullopt;
    return text;
}

std::optional<std::int32_t> candidateModifiedTime(std::string_view stored) {
    if (!candidateExists(stored)) return std::nullopt;
    struct stat status {};
    // The file can vanish after the check above, so this result is tested as well.
    if (::stat(toNativePath(stored).c_str(), &status) != 0) return std::nullopt;
    return static_cast<std::int32_t>(status.st_mtime);
}

std::string_view lastComponent(std::string_view name) {
    const std::size_t cut = name.find_last_of("\\/");
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

// "a/../b" goes 1, 0, 1 and stays inside; "a/../../b" goes 1, 0, -1 and climbs out. Empty parts
// and "." do not count.
bool climbsAboveFolder(std::string_view relative) {
    int depth = 0;
    std::size_t from = 0;
    while (from <= relative.size()) {
        std::size_t to = relative.find_first_of("\\/", from);
        if (to == std::string_view::npos) to = relative.size();
        const std::string_view part = relative.substr(from, to - from);
        if (part == "..") {
            if (--depth < 0) return true;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        from = to + 1;
    }
    return false;
}

std::optional<std::string> joinFolder(std::string_view folder, std::string_view text) {
    if (climbsAboveFolder(text)) return std::nullopt;
    // No separator is put before the text here, as that would make a relative name start at the
    // root.
    if (folder.empty()) return std::string(text);
    std::string joined(folder);
    joined += '\\';
    joined += text;
    return joined;
}

}  // namespace qel::core
