/*
 * Turns a stored value into an entry and builds an entry from its parts.
 */
#include "host/frame/lists/command_list_entry.h"

namespace qel::host::lists {

std::optional<ListEntry> parseEntry(std::string_view value) {
    if (value.empty() || (value[0] != '+' && value[0] != '-')) return std::nullopt;
    // "+ Load, run,/m/a.p" splits into "+ Load, run" and "/m/a.p"; the mark stays in the first
    // part.
    const auto comma = value.rfind(',');
    if (comma == std::string_view::npos) return std::nullopt;
    return ListEntry{std::string(value.substr(0, comma)), std::string(value.substr(comma + 1))};
}

ListEntry makeEntry(std::string_view title, std::string_view path, bool inMenu) {
    return ListEntry{std::string(inMenu ? "+ " : "- ") + std::string(title), std::string(path)};
}

}  // namespace qel::host::lists
