// Where the desktop program and the terminal session keep their settings:
// the initialisation file the options name, else the one in the per-user
// settings folder, which "-UnRegister" removes.
#pragma once

#include "host/frame/app/command_line.h"
#include "platform/portable_types.h"

#include <filesystem>
#include <string_view>

namespace qel::host {

// The profile: the "-PROFILENAME" name, else the application name and
// ".ini"; in the "-INITDIR" folder when it exists, else in the per-user
// settings folder (made when missing), else, for a user without a home, in
// the program folder.
QEL_EXPORT std::filesystem::path profilePathFor(const CommandLineOptions& options,
                                                std::string_view applicationName,
                                                const std::filesystem::path& programFolder);

// $XDG_CONFIG_HOME/qelvar, else $HOME/.config/qelvar; empty when neither is
// set.
QEL_EXPORT std::filesystem::path userSettingsRoot();

// The folder, made with its missing parents, each readable by the user
// alone (0700); folders that exist keep their modes. A folder that cannot be
// made shows when its files cannot be written.
QEL_EXPORT void makePrivateFolders(const std::filesystem::path& folder);

// userSettingsRoot(), made with its missing parents, each readable by the
// user alone (0700), when it does not exist. When it is the user's, the
// folder itself and the user's folders in it are made 0700 and the user's
// files in them 0600 (their owner's bits kept), however they came to be;
// links in it are not followed. From then on the process makes every file
// it writes there 0600 (system::keepPrivate). Empty
// when there is no root; a folder that cannot be made shows when its files
// cannot be written.
QEL_EXPORT std::filesystem::path userSettingsFolder();

// The per-user profile the desktop program, started as `programName`,
// reads its start-up settings from: the product's, named by the definition
// file its own profile remembers; its own when none is remembered or the
// file cannot be read. Empty when there is no settings root. Nothing is
// made or written.
QEL_EXPORT std::filesystem::path userProfilePath(std::string_view programName);

}  // namespace qel::host

// Removes the per-user settings folder named by the sub-key path ("\" or "/"
// between its parts) below userSettingsRoot(), with everything in it. Links
// inside are removed, never followed. 0 on success, else the error number of
// the first failure (ENOENT when there is no such folder, EINVAL for a path
// that is empty, absolute or climbs with "..").
QEL_EXPORT long DeleteRegistryTree(const char* subKeyPath);
