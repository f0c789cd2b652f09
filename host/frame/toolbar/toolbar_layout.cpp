/*
 * Stores tool-bar buttons as comma-separated decimal ids in an ini file, one key a bar, and reads
 * them back. Reader and writer refuse the same paths and keys, and a value without a usable number
 * reads as nothing saved. The last two functions touch no file: one applies the separators-only
 * rule, the other copies a marked list.
 */
#include "host/frame/toolbar/toolbar_layout.h"

#include "host/frame/profile/profile_location.h"
#include "platform/settings/private_profile.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace qel::host {

namespace {
constexpr const char* kToolbarSection = "TOOLBAR";
constexpr std::uint32_t kEndMark = 0xFFFFFFFFu;
}  // namespace

std::filesystem::path toolBarLayoutFile(std::string_view applicationName) {
    const std::filesystem::path root = userSettingsRoot();
    if (root.empty() || applicationName.empty()) return {};
    return root / std::string(applicationName) / "toolbar.ini";
}

bool isToolBarKey(std::string_view key) {
    // The refused characters are ini syntax and would break the line or section. The null
    // character needs its own search, because the literal given to find_first_of ends at its first
    // null.
    return !key.empty() && key.find_first_of("=[]\r\n") == std::string_view::npos &&
           key.find('\0') == std::string_view::npos;
}

std::optional<ToolBarButtons> readToolBarLayout(const std::filesystem::path& file, std::string_view key) {
    if (file.empty() || !isToolBarKey(key)) return std::nullopt;
    const auto saved = settings::PrivateProfile(file).find(kToolbarSection, key);
    if (!saved || saved->empty()) return std::nullopt;
    ToolBarButtons buttons;
    std::string_view rest = *saved;
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const std::string_view token = rest.substr(0, comma);
        std::uint32_t id = 0;
        const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), id);
        // The whole token must be a number that fits 32 bits: "12,,7x,0" gives 12 and 0, since the
        // empty token is skipped and "7x" leaves a character unread.
        if (!token.empty() && ec == std::errc() && end == token.data() + token.size()) buttons.push_back(id);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (buttons.empty()) return std::nullopt;
    return buttons;
}

bool writeToolBarLayout(const std::filesystem::path& file, ToolBarButtons buttons, std::string_view key) {
    if (file.empty() || buttons.empty() || !isToolBarKey(key)) return false;
    // One button alone would be read back as a bar the person emptied.
    if (buttons.size() == 1) buttons.push_back(0);
    // The layouts stand where a user's own registry keys stood: readable by
    // that user alone.
    makePrivateFolders(file.parent_path());
    std::string text;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(buttons[i]);
    }
    return settings::PrivateProfile(file).putString(kToolbarSection, key, text);
}

ToolBarButtons afterCustomising(const ToolBarButtons& buttons, const ToolBarButtons& defaults) {
    // all_of is true for an empty list, so a bar without buttons gets the defaults too.
    const bool separatorsOnly = std::all_of(buttons.begin(), buttons.end(), [](std::uint32_t id) { return id == 0; });
    return separatorsOnly ? defaults : buttons;
}

ToolBarButtons readEndMarkedList(const std::uint32_t* list, std::size_t limit) {
    ToolBarButtons values;
    if (!list) return values;
    // The limit is tested before list[i] is read, so nothing at or beyond list[limit] is touched.
    for (std::size_t i = 0; i < limit && list[i] != kEndMark; ++i) values.push_back(list[i]);
    return values;
}

}  // namespace qel::host
