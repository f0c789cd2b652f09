// The module list of the version dialog: every module the program has
// loaded and the further files the definition file names, each with its
// version, each path listed once.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qel::host {

struct ModuleRow {
    std::string path;
    std::string version;
};

class VersionRows {
public:
    // A loaded module by its handle; a null handle, or one whose file name
    // cannot be had, adds nothing.
    void addModule(void* handle);
    // A file by its path; its version when it is loaded, else empty.
    void addFile(const std::string& path);
    // The files of section "OTHERDLL" of the definition file: "COUNT" keys
    // "DLL0", "DLL1", ..., each a name relative to the program folder.
    void addOtherFiles(const std::filesystem::path& definitionFile,
                       const std::string& programFolder);

    const std::vector<ModuleRow>& rows() const { return rows_; }

private:
    void add(std::string path, std::string version);

    std::vector<ModuleRow> rows_;
};

// The file a module was loaded from; empty when it cannot be had.
std::string modulePath(void* handle);
// What the module's exported QelModuleVersion() says; empty without one.
std::string moduleVersion(void* handle);

}  // namespace qel::host

// This library's version, as the version dialog lists it.
extern "C" __attribute__((visibility("default"))) const char* QelModuleVersion();
