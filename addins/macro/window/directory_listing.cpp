// The folder listings of LB_DIR and CB_DIR, kept to the program's file
// roots.
#include "addins/macro/services/file_services.h"
#include "addins/macro/window/window_services.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>

namespace qel::macro::window {
namespace {

namespace fs = std::filesystem;

// Accepts a root itself as well as the folders below it. Both sides are resolved before they are
// compared, so different spellings of one folder match.
bool folderAllowed(const fs::path& folder, const FileRootSet& roots) {
    std::error_code error;
    const fs::path wanted = fs::weakly_canonical(folder, error);
    if (error) return false;
    for (const auto& root : roots.folders) {
        // Each call sets error afresh, so a root that cannot be resolved is skipped without
        // spoiling the next.
        const fs::path base = fs::weakly_canonical(root, error);
        if (!error && base == wanted) return true;
    }
    // Below a root: judged on the resolved path, so a link cannot lead out.
    return liesUnder((wanted / "x").string(), FileRootSet{roots.folders, {}});
}

}  // namespace

// No value means the folder was refused or could not be read; an empty list means that nothing
// matched.
std::optional<std::vector<std::string>> directoryEntries(MacroMachine& machine, std::uint32_t attributes,
                                                          const std::string& specification) {
    fs::path spec(specification.empty() ? "*" : specification);
    if (spec.is_relative()) {
        const EngineSettings* settings = machine.ports().settings;
        // A relative specification starts at the configured folder, or at the process's current
        // folder when none is set.
        spec = fs::path(settings && !settings->startFolder.empty() ? settings->startFolder : ".") / spec;
    }
    const fs::path folder = spec.parent_path();
    const std::string pattern = spec.filename().string();
    if (!folderAllowed(folder, programFileRoots(machine))) return std::nullopt;

    const bool exclusive = (attributes & DDL_EXCLUSIVE) != 0;
    const bool folders = (attributes & DDL_DIRECTORY) != 0;
    // Plain files come always, unless the listing is exclusive to folders.
    const std::uint32_t fileKinds = attributes & (DDL_READONLY | DDL_HIDDEN | DDL_SYSTEM | DDL_ARCHIVE);
    // With the exclusive flag and the folder flag alone, files are left out. With no flags, or
    // with the exclusive flag alone, they are listed.
    const bool files = !exclusive || fileKinds != 0 || (attributes & ~DDL_EXCLUSIVE) == 0;
    const bool hidden = (attributes & DDL_HIDDEN) != 0;
    std::vector<std::string> names;
    std::error_code error;
    // Opening and stepping report through error and do not throw; a failure ends the loop.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.front() == '.' && !hidden) continue;
        if (::fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) != 0) continue;
        std::error_code kindError;
        if (it->is_directory(kindError)) {
            if (folders) names.push_back("[" + name + "]");
        } else if (files && it->is_regular_file(kindError)) {
            names.push_back(name);
        }
    }
    // A listing broken off halfway is discarded, not returned as if complete.
    if (error) return std::nullopt;
    // Sorted by byte value, so [docs] comes after Zebra and before apple.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace qel::macro::window
