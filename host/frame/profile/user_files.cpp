/*
 * Decides in which folder a user's file is written and from which it is read. Both start from the
 * save path in the profile, with the profile's own folder in its place when that is empty. Reading
 * alone then looks in the older places, and only while the own folder lacks the file. Paths are
 * returned without opening the user's file, so the one to read may not exist.
 */
#include "host/frame/profile/user_files.h"

#include "host/frame/profile/profile_location.h"
#include "platform/settings/private_profile.h"

#include <string>
#include <system_error>

namespace qel::host {
namespace {

std::string savePathSetting(const std::filesystem::path& profile) {
    if (profile.empty()) return {};
    return settings::PrivateProfile(profile).getString("OTHER", "DefaultSavePath", "");
}

// A folder counts too; a link to nothing, or a path that cannot be examined, counts as absent.
bool anyEntryAt(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

}  // namespace

std::filesystem::path userOwnFolder(const std::filesystem::path& profile) {
    const std::filesystem::path folder = profile.parent_path();
    // A bare "a.ini" has no parent folder. userSettingsFolder() then creates the settings folder
    // if need be and tightens its modes, so even a lookup can change the disk.
    return folder.empty() ? userSettingsFolder() : folder;
}

std::filesystem::path userFileFolder(const std::filesystem::path& profile) {
    const std::string named = savePathSetting(profile);
    return named.empty() ? userOwnFolder(profile) : std::filesystem::path(named);
}

std::filesystem::path userFileToWrite(const std::filesystem::path& profile, const std::filesystem::path& name) {
    return userFileFolder(profile) / name;
}

std::optional<std::filesystem::path> keptByEarlierVersion(const std::filesystem::path& profile,
                                                          const std::filesystem::path& programFolder,
                                                          const std::filesystem::path& name) {
    if (name.is_absolute() || anyEntryAt(userOwnFolder(profile) / name)) return std::nullopt;
    // The user's own folder before the program's, which every user shares.
    for (const std::filesystem::path& folder : {userSettingsRoot(), programFolder}) {
        // Joined to an empty folder, the name would be looked up in the current one.
        if (folder.empty()) continue;
        std::filesystem::path kept = folder / name;
        if (anyEntryAt(kept)) return kept;
    }
    return std::nullopt;
}

std::filesystem::path userFileToRead(const std::filesystem::path& profile,
                                     const std::filesystem::path& programFolder,
                                     const std::filesystem::path& name) {
    // A save path the user chose is final: older copies are not looked for.
    if (savePathSetting(profile).empty())
        if (auto kept = keptByEarlierVersion(profile, programFolder, name)) return *kept;
    return userFileToWrite(profile, name);
}

}  // namespace qel::host
