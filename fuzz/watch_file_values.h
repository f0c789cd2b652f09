// What a watch window's save must keep of a watch-point file, worked out
// from the file alone: every byte outside the first section of the window's
// name, every line of that section that holds none of its entries, and each
// entry's text. The fuzz targets compare the file before a load and after
// the save that follows it.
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

// A file's text as the settings engine holds it once it has written it: a
// line's carriage return is kept only where the file's line end has one.
inline settings::IniDocument asWritten(const std::string& text) {
    return settings::IniDocument::parse(settings::IniDocument::parse(text).serialise());
}

inline std::optional<settings::IniDocument> fileAsRead(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return settings::IniDocument::parse(std::string(std::istreambuf_iterator<char>(in), {}));
}

struct WatchSection {
    bool present = false;
    // The document without the section's lines (its header kept).
    std::string outside;
    // The section's lines that hold no entry, in file order.
    std::vector<std::string> others;
    // The first line of each name in `owned` (the C watch's count): its value.
    std::vector<std::string> ownedValues;
    // The first line of each entry key, in file order: the key and the text
    // after its '='.
    std::vector<std::pair<std::string, std::string>> entries;
};

// `isEntryKey` says whether a key names an entry; only the first line of a
// name counts, as look-ups see it.
inline WatchSection watchSection(settings::IniDocument document, std::string_view section,
                                 const std::function<bool(std::string_view)>& isEntryKey,
                                 std::string_view owned = {}) {
    WatchSection parts;
    const auto lines = document.sectionLines(section);
    parts.present = lines.has_value();
    std::set<std::string> seen;
    for (const std::string& line : lines.value_or(std::vector<std::string>{})) {
        const auto key = settings::IniDocument::keyText(line);
        const bool first = key && seen.insert(lowered(key->name)).second;
        if (first && !owned.empty() && settings::equalsIgnoringCase(key->name, owned))
            parts.ownedValues.push_back(settings::IniDocument::valueOf(key->text));
        else if (first && isEntryKey(key->name))
            parts.entries.emplace_back(key->name, key->text);
        else
            parts.others.push_back(line);
    }
    if (parts.present) document.setSectionLines(section, {});
    parts.outside = document.serialise();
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

// Whether `lines` are the section's other lines with the save's block of
// `size` lines put in one place, and that block then.
inline std::optional<std::vector<std::string>> savedBlock(const std::vector<std::string>& lines,
                                                          const std::vector<std::string>& others, std::size_t size) {
    if (lines.size() != others.size() + size) return std::nullopt;
    for (std::size_t at = 0; at <= others.size(); ++at) {
        if (at > 0 && lines[at - 1] != others[at - 1]) break;
        if (std::equal(others.begin() + std::ptrdiff_t(at), others.end(), lines.begin() + std::ptrdiff_t(at + size)))
            return std::vector<std::string>(lines.begin() + std::ptrdiff_t(at), lines.begin() + std::ptrdiff_t(at + size));
    }
    return std::nullopt;
}

// Checks a save against the file it followed, of a window that neither
// added nor removed entries: false when anything outside the count and the
// entries changed, or an entry was lost, made up or numbered out of order.
// Only the save's own lines may differ: later lines of an entry key stay as
// they stood, even where the save wrote no line of that key before them.
// `loadedForm` tells whether an entry text of the saved file is the form the
// window writes back for a value it loaded.
inline bool keptAllButTheEntries(const std::string& before, const std::string& savedFile, std::string_view section,
                                 std::string_view prefix, const std::function<std::string(std::size_t)>& keyName,
                                 const std::function<bool(const std::string& value, const std::string& text)>& loadedForm,
                                 std::string_view owned = {}) {
    const auto isEntry = [&](std::string_view key) { return namesEntry(key, prefix, keyName); };
    auto after = fileAsRead(savedFile);
    if (!after) return false;
    const std::vector<std::string> lines = after->sectionLines(section).value_or(std::vector<std::string>{});
    auto beforeDocument = asWritten(before);
    if (after->sectionLines(section)) {
        after->setSectionLines(section, {});
        // A section the save made is made as a first key makes one.
        if (!beforeDocument.sectionLines(section)) {
            beforeDocument.setSectionLines(section, {"k=v"});
            beforeDocument.setSectionLines(section, {});
        }
    }
    const WatchSection was = watchSection(beforeDocument, section, isEntry, owned);
    if (after->serialise() != was.outside) return false;
    const std::size_t counted = owned.empty() ? 0 : 1;
    const auto block = savedBlock(lines, was.others, counted + was.entries.size());
    if (!block) return false;
    if (counted && (*block)[0] != std::string(owned) + "=" + std::to_string(was.entries.size())) return false;
    // The entries are numbered from 0 in the block's order.
    std::vector<std::string> texts;
    for (std::size_t n = 0; n < was.entries.size(); ++n) {
        const std::string& line = (*block)[counted + n];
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

}  // namespace qel::fuzz
