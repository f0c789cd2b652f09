#include "host/frame/shortcuts/startup_shortcuts.h"

#include "platform/settings/private_profile.h"

namespace qel::host {

std::filesystem::path userShortcutFile(const std::filesystem::path& profile,
                                       const std::filesystem::path& programFolder) {
    const settings::PrivateProfile settings(profile);
    std::filesystem::path folder = settings.getString("OTHER", "DefaultSavePath", "");
    if (folder.empty()) folder = programFolder;
    return folder / settings.getString("OTHER", "SCK_FILE", "userkey.sck");
}

int loadStartupShortcuts(ShortcutKeys& keys, const std::filesystem::path& profile,
                         const std::filesystem::path& programFolder) {
    if (keys.LoadShortcutKeys(userShortcutFile(profile, programFolder)) == 1) return 1;
    return keys.LoadShortcutKeys(programFolder / "default.sck");
}

}  // namespace qel::host
