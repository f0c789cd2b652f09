// Tool-bar buttons as the person arranged them: command ids in order, 0 for
// a separator, kept per user in
// $XDG_CONFIG_HOME/qelvar/<application name>/toolbar.ini under one key a
// bar: "MAINFRAME" for the main tool bar, the window-kind name for a data
// window's.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::host {

using ToolBarButtons = std::vector<std::uint32_t>;

// Empty when there is no per-user settings folder.
QEL_EXPORT std::filesystem::path toolBarLayoutFile(std::string_view applicationName);

inline constexpr std::string_view kMainToolBarKey = "MAINFRAME";

// Whether a bar's name can be a key of the file: not empty, no line breaks,
// no "=" and no brackets.
QEL_EXPORT bool isToolBarKey(std::string_view key);

// The saved buttons; none when nothing is saved or the key is not usable.
// Entries that are not plain numbers are skipped.
QEL_EXPORT std::optional<ToolBarButtons> readToolBarLayout(const std::filesystem::path& file,
                                                           std::string_view key = kMainToolBarKey);
// Writes the buttons (a lone button gets a separator after it); an empty
// bar is not written. False when the file could not be written or the key
// is not usable.
QEL_EXPORT bool writeToolBarLayout(const std::filesystem::path& file, ToolBarButtons buttons,
                                   std::string_view key = kMainToolBarKey);

// A bar customised down to separators only goes back to the defaults.
QEL_EXPORT ToolBarButtons afterCustomising(const ToolBarButtons& buttons, const ToolBarButtons& defaults);

// A list ended by 0xFFFFFFFF, as the target GUI library gives it; at most
// `limit` values are read, so a list without its end mark cannot run away.
QEL_EXPORT ToolBarButtons readEndMarkedList(const std::uint32_t* list, std::size_t limit = 1024);

}  // namespace qel::host
