/*
 * Works out menu items, popup position and prompts from the add-in table and plain texts, without
 * touching a menu itself.
 */
#include "host/frame/addins/add_in_menu.h"

#include "host/frame/commands/command_table.h"

namespace qel::host {

std::vector<AddInMenuItem> addInMenuItems(const AddInWindowTable& table) {
    std::vector<AddInMenuItem> items;
    for (const auto& entry : table.entries()) {
        if (entry->Append == 0) continue;
        items.push_back({static_cast<std::uint32_t>(entry->ID), entry->Title});
    }
    return items;
}

// The texts {"A", "", "B"} give 1, the index of the separator.
std::optional<std::size_t> addInPopupPosition(const std::vector<std::string>& itemTexts) {
    for (std::size_t i = 0; i < itemTexts.size(); ++i)
        if (itemTexts[i].empty()) return i;
    return std::nullopt;
}

std::string addInPrompt(std::int32_t id, std::string_view ownPrompt, const AddInWindowTable& table) {
    // The program's own prompt wins even if an add-in uses the same id.
    if (!ownPrompt.empty()) return std::string(longPrompt(ownPrompt));
    const OptionalWindowEntry* entry = table.find(id);
    return entry ? "Open " + entry->Title : std::string();
}

}  // namespace qel::host
