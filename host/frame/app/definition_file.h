// The definition file: which libraries the program loads and under which
// product name it runs. Chosen at start-up, remembered in the program's own
// settings ("Setting" "DefFileName" and "NextHide").
#pragma once

#include "platform/portable_types.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qel::host {

inline constexpr std::string_view kDefaultProductName = "vq_dove";

// The name the program runs under once the definition file is read: its
// "GENERAL" "ProductName", else kDefaultProductName. Its settings file is
// this name and ".ini".
QEL_EXPORT std::string productName(const std::filesystem::path& definitionFile);

// Where a library named without "/" is looked for, in order: "lib" beside
// the program's "bin" folder, then the program folder. Never the current
// folder or the loader's search path: the definition file names a file of
// this installation, not whatever a folder the user stands in holds.
QEL_EXPORT std::vector<std::filesystem::path> libraryFolders(
    const std::filesystem::path& programFolder);

// The library file a "DLLNAME" value names, or the message that ends
// start-up (an empty value or one that climbs with "..").
struct LibraryLocation {
    std::filesystem::path path;
    std::string error;
};
QEL_EXPORT LibraryLocation locateLibrary(std::string_view key, std::string_view value,
                                         const std::filesystem::path& definitionFile,
                                         const std::filesystem::path& programFolder);

// A loaded library's handle as the profile's "DLLBASEADDRESS" records it:
// "0x%08X" with every digit of the handle.
QEL_EXPORT std::string moduleHandleText(ModuleHandle handle);

// The selection of a definition file, without its dialog: the ".def" files
// of the program folder and what OK does with the chosen name.
class QEL_EXPORT DefinitionFileSelection {
public:
    DefinitionFileSelection(std::filesystem::path programFolder, std::filesystem::path profile);

    // File names only, sorted.
    const std::vector<std::string>& files() const { return files_; }
    // Exactly one file: it is taken without asking and not asked for again.
    bool takesSingleFile() const { return files_.size() == 1; }
    // OK with the dialog's name and check box: nothing for an empty name
    // (the dialog stays open); else the full path, kept with the check state
    // as the choice for the next start. A name not beginning with "/" is
    // taken from the program folder.
    std::optional<std::string> accept(std::string_view name, int nextHide) const;
    // Stores the choice last accepted in the settings (nothing when none
    // was): left to the caller, since a start that hands its request to the
    // running instance writes no settings.
    void rememberChoice() const;

private:
    std::filesystem::path programFolder_;
    std::filesystem::path profile_;
    std::vector<std::string> files_;
    mutable std::optional<std::pair<std::string, int>> accepted_;
};

}  // namespace qel::host
