// What the main menu shows of the add-in windows: the items of the
// "&Add-In Windows" popup, where that popup goes in "O&ptionalWindows", and
// the status-bar prompt of an add-in window's command.
#pragma once

#include "host/frame/addins/add_in_windows.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::host {

inline constexpr const char* kOptionalWindowsMenuText = "O&ptionalWindows";
inline constexpr const char* kAddInWindowsMenuText = "&Add-In Windows";

struct AddInMenuItem {
    std::uint32_t id;
    std::string title;
    bool operator==(const AddInMenuItem&) const = default;
};

// One item per entry that asks for one, in table order.
QEL_EXPORT std::vector<AddInMenuItem> addInMenuItems(const AddInWindowTable& table);

// Where the popup goes among the items of "O&ptionalWindows" (given by
// their texts): before the first separator (an empty text); none when the
// menu has no separator.
QEL_EXPORT std::optional<std::size_t> addInPopupPosition(const std::vector<std::string>& itemTexts);

// The prompt of command `id`: the long part of the program's own prompt
// when it has one, else "Open <title>" of the first add-in entry with that
// id, else empty.
QEL_EXPORT std::string addInPrompt(std::int32_t id, std::string_view ownPrompt, const AddInWindowTable& table);

}  // namespace qel::host
