// The commands the user's lists give the program: a custom window runs its
// macro program in the macro engine, a script command runs its script file,
// and Make runs the configured program in its folder.
#pragma once

#include "host/frame/lists/command_list_entry.h"
#include "platform/portable_types.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qel::host::lists {

inline constexpr int kFirstCustomWindowCommand = 40000;
inline constexpr int kFirstScriptCommand = 40256;

// The custom windows the menu shows, in command order: the "+" entries of
// the first 256 keys.
QEL_EXPORT std::vector<ListEntry> customWindowMenu(const std::filesystem::path& profile);

// Runs a custom window's macro program: a file that cannot be read beeps;
// without a macro engine, or one without "LoadMacroFile", nothing happens.
QEL_EXPORT void runCustomWindow(const std::string& path);

// The script file of script command k: the text after the entry's last
// comma, as the list dialogs read it; nothing for a missing or unmarked entry.
QEL_EXPORT std::optional<std::string> scriptCommandFile(const std::filesystem::path& profile, int k);

// Make: "TOOL" "MAKE_ARG" split like the editor's template and started as a
// program in the folder "MAKE_DIR", which only the child enters. Errors
// 205 (folder), 204 (program), 206 (resources) and 207 (not a program) are
// shown; the program is not waited for. The child's id, or nothing.
QEL_EXPORT std::optional<pid_t> runMake(const std::filesystem::path& profile);

}  // namespace qel::host::lists
