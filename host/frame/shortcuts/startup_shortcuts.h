// Start-up's reading of the user's shortcut keys: the file the profile
// names in the user's folder, else the default file shipped with the program.
#pragma once

#include "host/frame/shortcuts/shortcut_keys.h"
#include "platform/portable_types.h"

#include <filesystem>
#include <string>

namespace qel::host {

// The name of the user's shortcut-key file: [OTHER] "SCK_FILE" (default
// "userkey.sck"), in the folder of the user's files (user_files.h).
QEL_EXPORT std::string userShortcutFileName(const std::filesystem::path& profile);

// Loads the user's file (the one a user kept in the program folder before
// when the user's folder has none), else "default.sck" from the program
// folder; 1 when either was read.
QEL_EXPORT int loadStartupShortcuts(ShortcutKeys& keys, const std::filesystem::path& profile,
                                    const std::filesystem::path& programFolder);

}  // namespace qel::host
