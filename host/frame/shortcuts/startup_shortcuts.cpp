/*
 * Tries the user's file first and falls back to the program folder's default on any result but 1,
 * so a damaged user file is reported and the default is then loaded all the same.
 */
#include "host/frame/shortcuts/startup_shortcuts.h"

#include "host/frame/profile/user_files.h"
#include "platform/settings/private_profile.h"

namespace qel::host {

std::string userShortcutFileName(const std::filesystem::path& profile) {
    return settings::PrivateProfile(profile).getString("OTHER", "SCK_FILE", "userkey.sck");
}

int loadStartupShortcuts(ShortcutKeys& keys, const std::filesystem::path& profile,
                         const std::filesystem::path& programFolder) {
    if (keys.LoadShortcutKeys(userFileToRead(profile, programFolder, userShortcutFileName(profile))) == 1) return 1;
    return keys.LoadShortcutKeys(programFolder / "default.sck");
}

}  // namespace qel::host
