// Where the desktop program keeps its settings: the initialisation file the
// options name, and the per-user settings folder (the tool-bar state) that
// "-UnRegister" removes.
#pragma once

#include "host/frame/app/command_line.h"
#include "platform/portable_types.h"

#include <filesystem>
#include <string_view>

namespace qel::host {

// The profile: the "-PROFILENAME" name, else the application name and
// ".ini"; in the "-INITDIR" folder when it exists, else the program folder.
QEL_EXPORT std::filesystem::path profilePathFor(const CommandLineOptions& options,
                                                std::string_view applicationName,
                                                const std::filesystem::path& programFolder);

// $XDG_CONFIG_HOME/qelvar, else $HOME/.config/qelvar; empty when neither is
// set.
QEL_EXPORT std::filesystem::path userSettingsRoot();

}  // namespace qel::host

// Removes the per-user settings folder named by the sub-key path ("\" or "/"
// between its parts) below userSettingsRoot(), with everything in it. Links
// inside are removed, never followed. 0 on success, else the error number of
// the first failure (ENOENT when there is no such folder, EINVAL for a path
// that is empty, absolute or climbs with "..").
QEL_EXPORT long DeleteRegistryTree(const char* subKeyPath);
