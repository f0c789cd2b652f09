/*
 * Reads the numbered keys of an ini section and later rebuilds that section around what a window
 * saves. readNumberedSection gives each key a place; entries a window cannot take go into
 * KeptEntries, which KeptFiles holds per file until the save, while UnloadedEntries words the
 * message about them. For a save, numberedLines numbers the values and then the kept texts, and
 * savedSectionLines fits those lines into the section as it stands. Reading and saving must use
 * the same prefix and keyName, because entryNumber decides from them which keys are entries.
 */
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

// Folds only ASCII letters, whatever the locale, so that "WP001" and "wp001" are one key in the
// sets of names seen.
std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::optional<std::size_t> entryNumber(std::string_view key, std::string_view prefix,
                                       const std::function<std::string(std::size_t)>& keyName) {
    // A key equal to the bare prefix is refused here as well, so the digits are not empty when
    // std::stoul gets them.
    if (key.size() <= prefix.size() || !settings::equalsIgnoringCase(key.substr(0, prefix.size()), prefix))
        return std::nullopt;
    const std::string_view digits = key.substr(prefix.size());
    // Nine digits reach at most 999999999, which fits an unsigned long of 32 bits, so std::stoul
    // cannot throw.
    if (digits.size() > kMaxEntryNumberDigits || !std::all_of(digits.begin(), digits.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return std::nullopt;
    const std::size_t number = std::stoul(std::string(digits));
    // "wp1" is not the name the window gives entry 1 ("wp001").
    if (!settings::equalsIgnoringCase(keyName(number), key)) return std::nullopt;
    return number;
}

}  // namespace

std::vector<NumberedKey> readNumberedSection(const settings::IniDocument& document, std::string_view section,
                                             std::string_view prefix,
                                             const std::function<std::string(std::size_t)>& keyName,
                                             const std::vector<std::string_view>& skip) {
    std::vector<std::pair<std::size_t, NumberedKey>> numbered;
    std::vector<NumberedKey> others;
    std::vector<NumberedKey> repeated;
    std::set<std::string> seen;
    // A section that is absent reads as one without lines and gives an empty result.
    for (const auto& line : document.sectionLines(section).value_or(SectionLines{})) {
        auto key = settings::IniDocument::keyText(line.text);
        if (!key) continue;
        // Skipped names are dropped before they reach seen, so their later lines are skipped in
        // the same way.
        if (std::any_of(skip.begin(), skip.end(),
                        [&](std::string_view name) { return settings::equalsIgnoringCase(name, key->name); }))
            continue;
        const bool first = seen.insert(lowered(key->name)).second;
        const auto number = entryNumber(key->name, prefix, keyName);
        // A later line of a key that names no entry is dropped without a report; one of an entry's
        // key goes on as Repeated.
        if (!first && !number) continue;
        // Braced initialisers run from left to right, so valueOf reads the text before the last
        // one moves it away.
        NumberedKey entry{key->name, settings::IniDocument::valueOf(key->text),
                          first ? NumberedKey::Place::Unnumbered : NumberedKey::Place::Repeated,
                          std::move(key->text)};
        if (!first)
            repeated.push_back(std::move(entry));
        else if (number)
            numbered.emplace_back(*number, std::move(entry));
        else
            others.push_back(std::move(entry));
    }
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<NumberedKey> keys;
    keys.reserve(numbered.size() + others.size() + repeated.size());
    std::size_t expected = 0;
    bool gap = false;
    for (auto& [number, entry] : numbered) {
        // Once set, gap stays set: numbers 0, 1, 3, 4 give Listed for 0 and 1 and AfterGap for 3
        // and 4. A section that starts at 1 has no Listed key.
        gap = gap || number != expected++;
        entry.place = gap ? NumberedKey::Place::AfterGap : NumberedKey::Place::Listed;
        keys.push_back(std::move(entry));
    }
    for (auto& entry : others) keys.push_back(std::move(entry));
    for (auto& entry : repeated) keys.push_back(std::move(entry));
    return keys;
}

// Repeated keys are not kept either; as savedSectionLines takes out each line of an entry's key,
// they are gone after the save.
void KeptEntries::keep(const NumberedKey& key) {
    // A key that names no entry stays in the section where it stands.
    if (NumberedKey::entryAt(key.place)) texts.push_back(key.stored);
}

const KeptEntries& KeptFiles::of(const std::string& file) const {
    // One shared empty object serves unknown files, so a look-up adds nothing to the map. A
    // reference to a stored entry holds only until set or forget erases it.
    static const KeptEntries none;
    const auto found = files_.find(file);
    return found != files_.end() ? found->second : none;
}

void KeptFiles::set(const std::string& file, KeptEntries kept) {
    // An empty set removes the file's older texts, which would otherwise be written again by a
    // later save. told_ is left alone, so the message is not given anew.
    if (kept.empty())
        files_.erase(file);
    else
        files_[file] = std::move(kept);
}

void UnloadedEntries::add(const std::string& key, const std::string& reason) {
    // A linear search over a vector keeps the reasons in the order first met, which a map would
    // not.
    auto found = std::find_if(reasons_.begin(), reasons_.end(), [&](const auto& r) { return r.first == reason; });
    if (found == reasons_.end()) {
        reasons_.emplace_back(reason, std::vector<std::string>{});
        found = std::prev(reasons_.end());
    }
    found->second.push_back(key);
}

void UnloadedEntries::addRepeated(const std::string& key) {
    add(key, "second lines of a key already read");
    repeated_ = true;
}

std::string UnloadedEntries::message(std::string_view what, const std::string& file) const {
    std::string text = "These " + std::string(what) + " of " + file + " were not loaded:";
    for (const auto& [reason, keys] : reasons_) {
        text += "\n" + reason + ":";
        // With 10 keys the first 8 are named, followed by ", ... (10 in all)".
        for (std::size_t i = 0; i < keys.size() && i < kListedKeys; ++i) text += (i ? ", " : " ") + keys[i];
        if (keys.size() > kListedKeys) text += ", ... (" + std::to_string(keys.size()) + " in all)";
        text += ".";
    }
    text += repeated_ ? "\nEach save of the window leaves out the second lines of a key and writes the other "
                        "entries among them back to the file after its own entries"
                      : "\nEach save of the window writes the entries among them back to the file after its own "
                        "entries";
    text += ", numbered on from them, and the next load reads those it can; keys that name no entry stay as they are.";
    return text;
}

std::string leftOutMessage(std::string_view what, const std::string& file, const std::vector<std::string>& leftOut) {
    std::string text = "These " + std::string(what) + " were not saved to " + file +
                       ", because a line break in them cannot be stored:";
    for (std::size_t i = 0; i < leftOut.size() && i < kListedKeys; ++i) text += "\n" + leftOut[i];
    if (leftOut.size() > kListedKeys) text += "\n... (" + std::to_string(leftOut.size()) + " in all)";
    return text;
}

std::optional<std::string> storedText(std::string_view value) {
    if (value.find('\n') != std::string_view::npos) return std::nullopt;
    // The empty value leaves here because front() and back() below need at least one character.
    if (value.empty()) return std::string();
    // The blanks a reading takes off around a value.
    constexpr std::string_view kBlanks = " \t\v\f\r";
    const bool blanks = kBlanks.find(value.front()) != std::string_view::npos ||
                        kBlanks.find(value.back()) != std::string_view::npos;
    // A lone double quote is not a pair and is stored bare. A value already in quotes gets a
    // second pair, so that a reading takes off only the outer one.
    const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    return blanks || quoted ? '"' + std::string(value) + '"' : std::string(value);
}

std::vector<std::string> numberedLines(const std::vector<std::string>& values, const std::vector<std::string>& keptTexts,
                                       const std::function<std::string(std::size_t)>& keyName,
                                       std::vector<std::string>* leftOut, const StoredForm& stored) {
    std::vector<std::string> lines;
    lines.reserve(values.size() + keptTexts.size());
    for (const std::string& value : values) {
        const auto text = storedText(value);
        // The number is the count of lines so far, so a value left out makes no hole, after which
        // the next load would see AfterGap. The stored function is asked only about values that
        // storedText accepts.
        if (text)
            lines.push_back(keyName(lines.size()) + '=' + (stored ? stored(value) : *text));
        else if (leftOut)
            leftOut->push_back(value);
    }
    // These texts are already in the file's form; quoting them again would change their value.
    // After three values they become entries 3, 4 and so on.
    for (const std::string& text : keptTexts) lines.push_back(keyName(lines.size()) + '=' + text);
    return lines;
}

SectionLines savedSectionLines(const std::optional<SectionLines>& current, const std::vector<std::string>& lines,
                               std::string_view prefix, const std::function<std::string(std::size_t)>& keyName,
                               const std::vector<std::string_view>& owned) {
    SectionLines saved(lines.begin(), lines.end());
    if (!current) return saved;
    SectionLines kept;
    kept.reserve(current->size() + lines.size());
    std::set<std::string> seen;
    std::optional<std::size_t> firstOwned;
    std::size_t afterLastKey = 0;
    std::size_t replaced = 0;
    for (const auto& line : *current) {
        const auto key = settings::IniDocument::keyText(line.text);
        // Each key is recorded, entry or not, so that only the first line of an owned name is
        // replaced.
        const bool first = key && seen.insert(lowered(key->name)).second;
        if (key && (entryNumber(key->name, prefix, keyName) ||
                    (first && std::any_of(owned.begin(), owned.end(), [&](std::string_view name) {
                         return settings::equalsIgnoringCase(name, key->name);
                     })))) {
            // The position counts lines in kept, not in current, so it is still right after owned
            // lines were taken out.
            if (!firstOwned) firstOwned = kept.size();
            // A save of what was loaded writes the lines as they stood.
            if (replaced < saved.size()) saved[replaced++].end = line.end;
            continue;
        }
        kept.push_back(line);
        // Comments and blank lines behind the last key thus stay behind the new entries.
        if (key) afterLastKey = kept.size();
    }
    // A section without any key gives 0, and the new lines go to its top.
    const std::size_t at = firstOwned.value_or(afterLastKey);
    kept.insert(kept.begin() + std::ptrdiff_t(at), std::make_move_iterator(saved.begin()),
                std::make_move_iterator(saved.end()));
    return kept;
}

}  // namespace qel::host
