// Start-up's reading of the user's shortcut keys: the file the profile
// names in its save folder, else the program's own default file.
#pragma once

#include "host/frame/shortcuts/shortcut_keys.h"
#include "platform/portable_types.h"

#include <filesystem>

namespace qel::host {

// The user's shortcut-key file: [OTHER] "DefaultSavePath" (the program
// folder when empty) and [OTHER] "SCK_FILE" (default "userkey.sck").
QEL_EXPORT std::filesystem::path userShortcutFile(const std::filesystem::path& profile,
                                                  const std::filesystem::path& programFolder);

// Loads the user's file, else "default.sck" from the program folder; 1 when
// either was read.
QEL_EXPORT int loadStartupShortcuts(ShortcutKeys& keys, const std::filesystem::path& profile,
                                    const std::filesystem::path& programFolder);

}  // namespace qel::host
