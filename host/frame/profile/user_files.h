// The folder of the files the desktop keeps for its user (the GUI panels'
// automatic files, the script window's command history, the shortcut keys):
// [OTHER] "DefaultSavePath" of the settings, else the settings file's own
// folder, so that two users, or two desktops started with settings folders
// of their own, never share them. The program's folder is shared by every
// user of the build or installation and may be read-only: nothing of the
// user's is written there. A file an earlier version kept for the user, there
// or in the per-user settings folder, is still read while the user's folder
// has none.
#pragma once

#include "platform/portable_types.h"

#include <filesystem>
#include <optional>

namespace qel::host {

// The settings file's folder (the per-user settings folder when the profile
// names none): where a user's file goes that would otherwise go to the
// program's folder.
QEL_EXPORT std::filesystem::path userOwnFolder(const std::filesystem::path& profile);

// [OTHER] "DefaultSavePath" of the profile; when empty, userOwnFolder().
QEL_EXPORT std::filesystem::path userFileFolder(const std::filesystem::path& profile);

// Where the user's file `name` is written: in userFileFolder(). A `name`
// with a folder of its own (absolute) stays as it is.
QEL_EXPORT std::filesystem::path userFileToWrite(const std::filesystem::path& profile,
                                                 const std::filesystem::path& name);

// `name` where an earlier version kept it, when userOwnFolder() has no such
// file: in the per-user settings folder (userSettingsRoot()), whatever folder
// the settings are in, else in the program's folder.
QEL_EXPORT std::optional<std::filesystem::path> keptByEarlierVersion(const std::filesystem::path& profile,
                                                                     const std::filesystem::path& programFolder,
                                                                     const std::filesystem::path& name);

// Where the user's file `name` is read: as it is written, unless
// "DefaultSavePath" is empty and the file is keptByEarlierVersion().
QEL_EXPORT std::filesystem::path userFileToRead(const std::filesystem::path& profile,
                                                const std::filesystem::path& programFolder,
                                                const std::filesystem::path& name);

}  // namespace qel::host
