/*
 * Reads the product name from a definition file, works out where the libraries it names lie, and
 * manages the choice of the definition file itself. The selection scans the program folder once,
 * on construction; accept records a choice in memory and rememberChoice later writes it to the
 * profile, so the two must be called in that order for anything to be stored.
 */
#include "host/frame/app/definition_file.h"

#include "platform/settings/private_profile.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <system_error>

namespace qel::host {

std::string moduleHandleText(ModuleHandle handle) {
    char text[32];
    // Eight digits is a minimum, not a limit: 0x1A2B gives "0x00001A2B", while 0x7F0012345678
    // keeps all twelve digits.
    std::snprintf(text, sizeof text, "0x%08" PRIXPTR, reinterpret_cast<std::uintptr_t>(handle));
    return text;
}

std::string productName(const std::filesystem::path& definitionFile) {
    std::string name = settings::PrivateProfile(definitionFile).getString("GENERAL", "ProductName", kDefaultProductName);
    // The settings file is this name in the user's settings folder; a name
    // with a folder in it, or none, would put it somewhere else.
    const bool plain = !name.empty() && name != "." && name != ".." &&
                       name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
    return plain ? name : std::string(kDefaultProductName);
}

std::vector<std::filesystem::path> libraryFolders(const std::filesystem::path& programFolder) {
    std::vector<std::filesystem::path> folders;
    // For "/opt/q/bin" the order is "/opt/q/lib", then "/opt/q/bin". A path ending in "/" has an
    // empty filename and gets the program folder alone.
    if (programFolder.filename() == "bin") folders.push_back(programFolder.parent_path() / "lib");
    folders.push_back(programFolder);
    return folders;
}

LibraryLocation locateLibrary(std::string_view key, std::string_view value,
                              const std::filesystem::path& definitionFile,
                              const std::filesystem::path& programFolder) {
    const std::string where =
        "[DLLNAME] " + std::string(key) + " in " + definitionFile.string();
    if (value.empty()) return {{}, where + " names no library."};
    const std::filesystem::path named(value);
    // Compared part by part, so "a..b.so" passes and "../b.so" does not. It comes before the
    // absolute test, so "/opt/../b.so" is refused too.
    for (const auto& part : named)
        if (part == "..") return {{}, where + " leaves its folder: " + std::string(value)};
    if (named.is_absolute()) return {named, {}};
    const auto folders = libraryFolders(programFolder);
    for (const auto& folder : folders) {
        std::error_code error;
        // The error_code overload makes a missing folder count as not found instead of throwing.
        if (std::filesystem::is_regular_file(folder / named, error)) return {folder / named, {}};
    }
    // Not found anywhere: the loader's failure names it.
    return {folders.back() / named, {}};
}

DefinitionFileSelection::DefinitionFileSelection(std::filesystem::path programFolder,
                                                 std::filesystem::path profile)
    : programFolder_(std::move(programFolder)), profile_(std::move(profile)) {
    std::error_code error;
    // A folder that cannot be opened leaves the list empty rather than ending start-up with an
    // exception.
    for (std::filesystem::directory_iterator it(programFolder_, error), end; !error && it != end;
         it.increment(error)) {
        // The match is case-sensitive, so "A.DEF" is not listed.
        if (it->path().extension() == ".def" && it->is_regular_file(error))
            files_.push_back(it->path().filename().string());
    }
    // Directory order is unspecified; sorting keeps the list the same from run to run.
    std::sort(files_.begin(), files_.end());
}

std::optional<std::string> DefinitionFileSelection::accept(std::string_view name,
                                                           int nextHide) const {
    if (name.empty()) return std::nullopt;
    std::string full(name);
    if (name.front() != '/') full = (programFolder_ / std::filesystem::path(name)).string();
    // Replaces any earlier choice. The member is mutable because the dialog holds the selection as
    // const.
    accepted_.emplace(full, nextHide);
    return full;
}

void DefinitionFileSelection::rememberChoice() const {
    if (!accepted_) return;
    settings::PrivateProfile profile(profile_);
    profile.putInt("Setting", "NextHide", accepted_->second);
    profile.putString("Setting", "DefFileName", accepted_->first);
}

}  // namespace qel::host
