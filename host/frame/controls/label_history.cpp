/*
 * Keeps texts most recent first and exchanges them with the settings through callbacks, without
 * touching storage itself. Values read pass through add and so meet the same duplicate and size
 * rules as new ones; toSave cleans copies and leaves the entries alone.
 */
#include "host/frame/controls/label_history.h"

#include <algorithm>
#include <cctype>

namespace qel::host {

namespace {

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter because tolower is undefined for negative values other than EOF,
               // which a plain char may hold.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string trimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    // Text of blanks alone ends here, since substr would throw for a start at npos. Tabs are not
    // trimmed.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string LabelHistory::dropLeadingZeros(const std::string& text) {
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return text;
    const auto first = text.find_first_not_of('0');
    return first == std::string::npos ? std::string() : text.substr(first);
}

void LabelHistory::add(const std::string& text) {
    if (text.empty()) return;
    std::erase_if(entries_, [&text](const std::string& e) { return equalIgnoringCase(e, text); });
    entries_.insert(entries_.begin(), text);
    if (entries_.size() > std::size_t(kSlots)) entries_.resize(kSlots);
}

void LabelHistory::remove(const std::string& text) {
    std::erase(entries_, text);
}

void LabelHistory::read(const std::function<std::string(const std::string& key)>& value) {
    for (int slot = 0; slot < kSlots; ++slot) {
        const std::string text = value(keyName(slot));
        if (!text.empty()) add(text);
    }
}

std::vector<std::pair<std::string, std::string>> LabelHistory::toSave(
    const std::function<bool(const std::string&)>& evaluates) const {
    std::vector<std::pair<std::string, std::string>> saved;
    for (std::size_t slot = 0; slot < entries_.size(); ++slot) {
        // Blanks go first, so that zeros behind them are found: "  0010" becomes "10".
        const std::string text = dropLeadingZeros(trimBlanks(entries_[slot]));
        if (text.empty() || !evaluates(text)) continue;
        // The key follows the entry's own slot, so a refused entry leaves a gap: without slot 1,
        // "str0" and "str2" are saved. Reading skips such gaps.
        saved.emplace_back(keyName(int(slot)), text);
    }
    return saved;
}

}  // namespace qel::host
