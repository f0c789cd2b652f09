/*
 * Turns typed text into values the pages can store, with nullopt for text that does not qualify,
 * and converts between a folder list and its ';'-joined form. A list of one empty folder does not
 * survive the round trip: it joins to empty text, which splits into no folders.
 */
#include "host/frame/customize/customize_checks.h"

#include <charconv>

namespace qel::host::customize {

std::optional<int> typedNumber(std::string_view text, int low, int high, bool zeroOnlyAsZero) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    // At most nine digits keeps the value within int, so from_chars below needs no error test; a
    // sign counts as a non-digit.
    if (text.find_first_not_of("0123456789") != std::string_view::npos || text.size() > 9) return std::nullopt;
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value < low || value > high) return std::nullopt;
    if (zeroOnlyAsZero && value == 0 && text != "0") return std::nullopt;
    return value;
}

bool folderFitsSearchPath(std::string_view folder) { return folder.find(';') == std::string_view::npos; }

std::optional<std::string> joinSearchPath(const std::vector<std::string>& folders) {
    std::string joined;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (!folderFitsSearchPath(folders[i])) return std::nullopt;
        if (i) joined += ';';
        joined += folders[i];
    }
    if (joined.size() > kMaxSearchPath) return std::nullopt;
    return joined;
}

std::vector<std::string> splitSearchPath(std::string_view text) {
    std::vector<std::string> folders;
    if (text.empty()) return folders;
    // "a;;b" gives "a", "" and "b"; a trailing ';' adds a last empty piece.
    for (std::size_t at = 0;;) {
        const auto next = text.find(';', at);
        folders.emplace_back(text.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos) break;
        at = next + 1;
    }
    return folders;
}

}  // namespace qel::host::customize
