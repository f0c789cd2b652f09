#include "core/symbols/full_path_resolver.h"

#include "core/symbols/dos_path.h"
#include "core/symbols/name_compare.h"

#include <cstring>

namespace qel::core {

FullPathResolver& fullPathResolver() {
    static FullPathResolver resolver(sourceTables());
    return resolver;
}

// The load-file path up to its last separator: with that separator when the
// appended text does not begin with one, without it when it does.
std::string FullPathResolver::loadFolder(std::string_view appended) const {
    const std::string& path = tables_.loadFilePath();
    const std::size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos) return {};
    const bool appendedHasSeparator =
        !appended.empty() && (appended.front() == '\\' || appended.front() == '/');
    return path.substr(0, appendedHasSeparator ? cut : cut + 1);
}

template <class Visit>
void FullPathResolver::forEachCandidate(std::string_view name, bool withBaseNameInLoadFolder,
                                        Visit visit) const {
    // 1. The name itself.
    if (visit(name) == Stop::Yes) return;
    // 2. The full name of the first registered file whose stored name it is.
    for (const SrcFileEntry* f : tables_.byFullName().entries()) {
        if (equalNoCase(f->storedName, name)) {
            if (visit(f->fullName) == Stop::Yes) return;
            break;
        }
    }
    // 3. The stored name of the registered file found by name.
    const SrcFileEntry* found = tables_.findFile(name);
    if (found && visit(found->storedName) == Stop::Yes) return;
    // 4, 5. Beside the loaded program file. The names appended to a folder
    // never climb out of it.
    auto besideProgram = [&](std::string_view text) {
        if (climbsAboveFolder(text)) return Stop::No;
        return visit(loadFolder(text) + std::string(text));
    };
    if (besideProgram(name) == Stop::Yes) return;
    if (found && besideProgram(found->storedName) == Stop::Yes) return;
    // 6. The last component beside the loaded program file.
    const std::string_view base = lastComponent(name);
    if (withBaseNameInLoadFolder && !climbsAboveFolder(base) &&
        visit(loadFolder("") + std::string(base)) == Stop::Yes)
        return;
    // 7-9. Each search folder with the stored name, the name, the last component.
    auto inSearchFolders = [&](std::string_view text) {
        for (const std::string& folder : tables_.folders()) {
            if (auto joined = joinFolder(folder, text); joined && visit(*joined) == Stop::Yes)
                return Stop::Yes;
        }
        return Stop::No;
    };
    if (found && inSearchFolders(found->storedName) == Stop::Yes) return;
    if (inSearchFolders(name) == Stop::Yes) return;
    inSearchFolders(base);
}

bool FullPathResolver::setResult(std::string_view text) {
    // A path that does not fit is refused, never cut to a different file.
    if (text.size() >= result_.size()) return false;
    std::memcpy(result_.data(), text.data(), text.size());
    result_[text.size()] = '\0';
    return true;
}

const char* FullPathResolver::getFullPath(std::string_view name) {
    bool resolved = false;
    forEachCandidate(name, true, [&](std::string_view candidate) {
        if (!candidateExists(candidate)) return Stop::No;
        if (auto absolute = absoluteCandidate(candidate))
            resolved = setResult(*absolute);
        else
            resolved = setResult(toNativePath(candidate));
        return resolved ? Stop::Yes : Stop::No;
    });
    return resolved ? result_.data() : nullptr;
}

bool FullPathResolver::isValidFullPath(std::string_view name, std::string_view path) {
    const std::string wanted = toNativePath(path);
    bool valid = false;
    forEachCandidate(name, false, [&](std::string_view candidate) {
        if (!candidateExists(candidate)) return Stop::No;
        auto absolute = absoluteCandidate(candidate);
        if (!absolute || !setResult(*absolute)) return Stop::No;
        valid = equalNoCase(*absolute, wanted);
        return valid ? Stop::Yes : Stop::No;
    });
    return valid;
}

}  // namespace qel::core
