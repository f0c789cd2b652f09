// What a watch window's save must keep of a watch-point file, worked out
// from the file alone: every byte outside the first section of the window's
// name, every line of that section that holds none of its entries, each with
// its line end, and each entry's text. The fuzz targets compare the file
// before a load and after the save that follows it.
#pragma once

#include "platform/settings/ascii_case.h"
#include "platform/settings/ini_document.h"
#include "platform/settings/private_profile.h"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qel::fuzz {

inline std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = settings::asciiLower(c);
    return out;
}

inline std::optional<std::string> fileText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using SectionLine = settings::IniDocument::SectionLine;
using SectionLines = std::vector<SectionLine>;

struct WatchSection {
    // The section's lines that the save does not own, in file order.
    SectionLines others;
    // The first line of each name in `owned` (the C watch's count): its value.
    std::vector<std::string> ownedValues;
    // The first line of each entry key, in file order: the key and the text
    // after its '='. Later lines of an entry key are the save's to drop.
    std::vector<std::pair<std::string, std::string>> entries;
};

// `isEntryKey` says whether a key names an entry; only the first line of a
// name counts, as look-ups see it.
inline WatchSection watchSection(const settings::IniDocument& document, std::string_view section,
                                 const std::function<bool(std::string_view)>& isEntryKey,
                                 std::string_view owned = {}) {
    WatchSection parts;
    std::set<std::string> seen;
    for (const SectionLine& line : document.sectionLines(section).value_or(SectionLines{})) {
        const auto key = settings::IniDocument::keyText(line.text);
        const bool first = key && seen.insert(lowered(key->name)).second;
        if (first && !owned.empty() && settings::equalsIgnoringCase(key->name, owned))
            parts.ownedValues.push_back(settings::IniDocument::valueOf(key->text));
        else if (first && isEntryKey(key->name))
            parts.entries.emplace_back(key->name, key->text);
        else if (!key || !isEntryKey(key->name))
            parts.others.push_back(line);
    }
    return parts;
}

// A key made as `keyName` makes one from its number (in any case).
inline bool namesEntry(std::string_view key, std::string_view prefix,
                       const std::function<std::string(std::size_t)>& keyName) {
    if (key.size() <= prefix.size() || key.size() > prefix.size() + 9) return false;
    if (!settings::equalsIgnoringCase(key.substr(0, prefix.size()), prefix)) return false;
    const std::string_view digits = key.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    return settings::equalsIgnoringCase(keyName(std::stoul(std::string(digits))), key);
}

// Where `lines` are the section's other lines with the save's block of
// `size` lines put in one place: that place.
inline std::optional<std::size_t> savedBlock(const SectionLines& lines, const SectionLines& others, std::size_t size) {
    if (lines.size() != others.size() + size) return std::nullopt;
    for (std::size_t at = 0; at <= others.size(); ++at) {
        const auto sameText = [](const SectionLine& a, const SectionLine& b) { return a.text == b.text; };
        if (at > 0 && !sameText(lines[at - 1], others[at - 1])) break;
        if (std::equal(lines.begin() + std::ptrdiff_t(at + size), lines.end(), others.begin() + std::ptrdiff_t(at),
                       sameText))
            return at;
    }
    return std::nullopt;
}

// Checks a save against the file it followed, of a window that neither
// added nor removed entries: false when any byte outside the count and the
// entries changed (a line end included), or an entry was lost, made up or
// numbered out of order. The save owns the first line of the count and
// every line of an entry key: a later line of an entry key, which no load
// shows, is gone after it. `loadedForm` tells whether an entry text of the
// saved file is the form the window writes back for a value it loaded.
inline bool keptAllButTheEntries(const std::string& before, const std::string& savedFile, std::string_view section,
                                 std::string_view prefix, const std::function<std::string(std::size_t)>& keyName,
                                 const std::function<bool(const std::string& value, const std::string& text)>& loadedForm,
                                 std::string_view owned = {}) {
    const auto isEntry = [&](std::string_view key) { return namesEntry(key, prefix, keyName); };
    const auto saved = fileText(savedFile);
    if (!saved) return false;
    const auto after = settings::IniDocument::parse(*saved);
    if (after.serialise() != *saved) return false;
    const auto beforeDocument = settings::IniDocument::parse(before);
    const WatchSection was = watchSection(beforeDocument, section, isEntry, owned);
    const SectionLines lines = after.sectionLines(section).value_or(SectionLines{});
    const std::size_t counted = owned.empty() ? 0 : 1;
    const std::size_t size = counted + was.entries.size();
    const auto at = savedBlock(lines, was.others, size);
    if (!at) return false;
    const SectionLines block(lines.begin() + std::ptrdiff_t(*at), lines.begin() + std::ptrdiff_t(*at + size));
    // Every byte but the block's: the file before, its section's lines
    // given as the save leaves them, serialises as the saved file.
    SectionLines expected(was.others.begin(), was.others.end());
    expected.insert(expected.begin() + std::ptrdiff_t(*at), block.begin(), block.end());
    auto rebuilt = beforeDocument;
    if (!rebuilt.setSectionLines(section, expected) || rebuilt.serialise() != *saved) return false;
    if (counted && block[0].text != std::string(owned) + "=" + std::to_string(was.entries.size())) return false;
    // The entries are numbered from 0 in the block's order.
    std::vector<std::string> texts;
    for (std::size_t n = 0; n < was.entries.size(); ++n) {
        const std::string& line = block[counted + n].text;
        const std::string key = keyName(n) + "=";
        if (!line.starts_with(key)) return false;
        texts.push_back(line.substr(key.size()));
    }
    // Each entry is there once: as the file held it, or as the window writes
    // back what it loaded.
    std::vector<const std::pair<std::string, std::string>*> unmatched;
    for (const auto& entry : was.entries) {
        const auto same = std::find(texts.begin(), texts.end(), entry.second);
        if (same != texts.end())
            texts.erase(same);
        else
            unmatched.push_back(&entry);
    }
    for (const auto* entry : unmatched) {
        const std::string value = settings::IniDocument::valueOf(entry->second);
        const auto loaded = std::find_if(texts.begin(), texts.end(),
                                         [&](const std::string& text) { return loadedForm(value, text); });
        if (loaded == texts.end()) return false;
        texts.erase(loaded);
    }
    return texts.empty();
}

// Saves a window again that did not change since its last save to `file`:
// whether that wrote the same bytes.
template <class Save>
bool settles(const std::string& file, Save save) {
    const auto once = fileText(file);
    save();
    return once && fileText(file) == once;
}

}  // namespace qel::fuzz
