#include "host/frame/dialogs/version_rows.h"

#include "host/frame/profile/profile_functions.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>

const char* QelModuleVersion() { return QELVAR_MODULE_VERSION; }

namespace qel::host {

namespace {

// Keys of the definition file are read with at most 259 characters.
constexpr std::uint32_t kPathChars = 260;

}  // namespace

std::string modulePath(void* handle) {
    if (!handle) return {};
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return {};
    std::string path = map->l_name;
    // The program itself carries no name in its link map.
    if (path.empty()) {
        std::error_code error;
        path = std::filesystem::read_symlink("/proc/self/exe", error).string();
    }
    return std::filesystem::path(path).lexically_normal().string();
}

std::string moduleVersion(void* handle) {
    if (!handle) return {};
    using Version = const char* (*)();
    const auto version = reinterpret_cast<Version>(dlsym(handle, "QelModuleVersion"));
    const char* text = version ? version() : nullptr;
    return text ? text : "";
}

void VersionRows::add(std::string path, std::string version) {
    if (path.empty()) return;
    // The loader names a library found through the program's "../lib" run
    // path ".../bin/../lib/x.so", and a definition file may name one with
    // "./": each file is listed once, by its plain path.
    path = std::filesystem::path(path).lexically_normal().string();
    if (std::any_of(rows_.begin(), rows_.end(), [&path](const ModuleRow& row) { return row.path == path; }))
        return;
    rows_.push_back({std::move(path), std::move(version)});
}

void VersionRows::addModule(void* handle) { add(modulePath(handle), moduleVersion(handle)); }

void VersionRows::addFile(const std::string& path) {
    // Only a module already loaded is asked; a file is never loaded to be listed.
    void* loaded = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    std::string version = loaded ? moduleVersion(loaded) : std::string();
    if (loaded) dlclose(loaded);
    add(path, std::move(version));
}

void VersionRows::addOtherFiles(const std::filesystem::path& definitionFile,
                                const std::string& programFolder) {
    const std::string file = definitionFile.string();
    const int count = int(AfxGetProfileInt("OTHERDLL", "COUNT", 0, file.c_str()));
    for (int n = 0; n < count; ++n) {
        char name[kPathChars] = {};
        const std::string key = "DLL" + std::to_string(n);
        AfxGetProfileString("OTHERDLL", key.c_str(), "", name, kPathChars, file.c_str());
        if (name[0] == '\0') continue;
        std::string path = programFolder;
        if (path.empty() || path.back() != '/') path += '/';
        addFile(path + name);
    }
}

}  // namespace qel::host
