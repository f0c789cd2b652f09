#include "host/datawin/numbered_section.h"

#include "platform/settings/ascii_case.h"
#include "platform/settings/ini_document.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>

namespace qel::host {

namespace {

// Numbers of more digits than this are names, not entries the window made.
constexpr std::size_t kMaxEntryNumberDigits = 9;
// Keys a message lists of one reason; the rest are counted.
constexpr std::size_t kListedKeys = 8;

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::optional<std::size_t> entryNumber(std::string_view key, std::string_view prefix,
                                       const std::function<std::string(std::size_t)>& keyName) {
    if (key.size() <= prefix.size() || !settings::equalsIgnoringCase(key.substr(0, prefix.size()), prefix))
        return std::nullopt;
    const std::string_view digits = key.substr(prefix.size());
    if (digits.size() > kMaxEntryNumberDigits || !std::all_of(digits.begin(), digits.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return std::nullopt;
    const std::size_t number = std::stoul(std::string(digits));
    // "wp1" is not the name the window gives entry 1 ("wp001").
    if (!settings::equalsIgnoringCase(keyName(number), key)) return std::nullopt;
    return number;
}

// A profile value reads back without one pair of surrounding double
// quotes: a value that has them is written in a further pair so that it
// reads back as it is. (Surrounding blanks, which are lost too, never come
// from a file and the entries' format does without them.)
std::string storedValue(const std::string& value) {
    const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    return quoted ? '"' + value + '"' : value;
}

}  // namespace

std::vector<NumberedKey> readNumberedSection(const settings::IniDocument& document, std::string_view section,
                                             std::string_view prefix,
                                             const std::function<std::string(std::size_t)>& keyName,
                                             const std::vector<std::string_view>& skip) {
    std::vector<std::pair<std::size_t, NumberedKey>> numbered;
    std::vector<NumberedKey> others;
    std::set<std::string> seen;
    for (const std::string& key : document.keyNames(section)) {
        if (!seen.insert(lowered(key)).second) continue;
        if (std::any_of(skip.begin(), skip.end(),
                        [&](std::string_view name) { return settings::equalsIgnoringCase(name, key); }))
            continue;
        NumberedKey entry{key, document.value(section, key).value_or(""), NumberedKey::Place::Unnumbered};
        if (const auto number = entryNumber(key, prefix, keyName))
            numbered.emplace_back(*number, std::move(entry));
        else
            others.push_back(std::move(entry));
    }
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<NumberedKey> keys;
    keys.reserve(numbered.size() + others.size());
    std::size_t expected = 0;
    bool gap = false;
    for (auto& [number, entry] : numbered) {
        gap = gap || number != expected++;
        entry.place = gap ? NumberedKey::Place::AfterGap : NumberedKey::Place::Listed;
        keys.push_back(std::move(entry));
    }
    for (auto& entry : others) keys.push_back(std::move(entry));
    return keys;
}

void KeptEntries::keep(const NumberedKey& key) {
    if (key.place == NumberedKey::Place::Unnumbered)
        otherKeys.emplace_back(key.key, key.value);
    else
        values.push_back(key.value);
}

const KeptEntries& KeptFiles::of(const std::string& file) const {
    static const KeptEntries none;
    const auto found = files_.find(file);
    return found != files_.end() ? found->second : none;
}

void KeptFiles::set(const std::string& file, KeptEntries kept) {
    if (kept.empty())
        files_.erase(file);
    else
        files_[file] = std::move(kept);
}

void UnloadedEntries::add(const std::string& key, const std::string& reason) {
    auto found = std::find_if(reasons_.begin(), reasons_.end(), [&](const auto& r) { return r.first == reason; });
    if (found == reasons_.end()) {
        reasons_.emplace_back(reason, std::vector<std::string>{});
        found = std::prev(reasons_.end());
    }
    found->second.push_back(key);
}

std::string UnloadedEntries::message(std::string_view what, const std::string& file) const {
    std::string text = "These " + std::string(what) + " of " + file + " were not loaded:";
    for (const auto& [reason, keys] : reasons_) {
        text += "\n" + reason + ":";
        for (std::size_t i = 0; i < keys.size() && i < kListedKeys; ++i) text += (i ? ", " : " ") + keys[i];
        if (keys.size() > kListedKeys) text += ", ... (" + std::to_string(keys.size()) + " in all)";
        text += ".";
    }
    text += "\nThey stay in the file as they are.";
    return text;
}

std::vector<std::pair<std::string, std::string>> numberedSection(
    std::vector<std::pair<std::string, std::string>> leading, const std::vector<std::string>& values,
    const std::vector<std::pair<std::string, std::string>>& otherKeys,
    const std::function<std::string(std::size_t)>& keyName) {
    leading.reserve(leading.size() + values.size() + otherKeys.size());
    for (std::size_t n = 0; n < values.size(); ++n) leading.emplace_back(keyName(n), storedValue(values[n]));
    for (const auto& [key, value] : otherKeys) leading.emplace_back(key, storedValue(value));
    return leading;
}

}  // namespace qel::host
