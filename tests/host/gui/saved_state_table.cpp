#include "tests/host/gui/saved_state_table.h"

#include "platform/settings/private_profile.h"
#include "platform/settings/settings_read_record.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace qel::host::test {
namespace {

// Decimal or, as addresses and colours are kept, hexadecimal.
bool isInteger(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

std::vector<std::string> splitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t comma; (comma = text.find(',', from)) != std::string::npos; from = comma + 1)
        parts.push_back(text.substr(from, comma - from));
    parts.push_back(text.substr(from));
    return parts;
}

// Two or more numbers; a list closed by a comma ("41254,41255,") counts.
bool isNumberList(const std::string& text) {
    const std::vector<std::string> parts = splitCommas(text);
    return parts.size() >= 2 &&
           std::all_of(parts.begin(), parts.end() - 1, [](const std::string& part) { return isInteger(part); }) &&
           (parts.back().empty() || isInteger(parts.back()));
}

// The sections of the start-up sheets and the recent list: no window reads
// them, and a bad link or definition file is a refused start by design.
bool isStartupSection(const std::string& section) {
    static const std::set<std::string> startup{"setting", "init", "mcu", "parlex", "emem", "recent file"};
    return startup.count(foldedName(section)) != 0;
}

const TriedValue& valueNamed(const std::string& name) {
    for (const TriedValue& value : triedValues())
        if (value.name == name) return value;
    return triedValues().front();
}

}  // namespace

const std::vector<TriedValue>& triedValues() {
    static const std::vector<TriedValue> values{
        {"0", "0"},
        {"1024", "1024"},
        {"-1", "-1"},
        {"16777215", "16777215"},
        {"2147483647", "2147483647"},
        {"-2147483648", "-2147483648"},
        {"a non-number", "x"},
        {"empty", ""},
        // Digits: too long for a buffer and too large for any number.
        {"5,000 characters", std::string(5000, '9')},
    };
    return values;
}

std::vector<SavedSlot> sweptSlots(const std::filesystem::path& settings) {
    const settings::PrivateProfile profile(settings);
    std::vector<SavedSlot> savedSlots;
    std::set<std::string> seen;
    for (const std::string& section : profile.sectionNames()) {
        if (!seen.insert(foldedName(section)).second) continue;
        // Each library's handle, written as it loads for the person's eyes
        // and read back by nothing: no value of it reaches the program.
        if (foldedName(section) == "dllbaseaddress") continue;
        for (const std::string& key : profile.keyNames(section)) {
            const std::string saved = profile.getString(section, key, "");
            SavedSlot slot{section, key, saved, isNumberList(saved)};
            slot.startup = isStartupSection(section);
            savedSlots.push_back(std::move(slot));
        }
    }
    return savedSlots;
}

std::optional<std::vector<ReadSettingsKey>> readKeysCheckedAgainst(const std::filesystem::path& sources,
                                                                   const std::filesystem::path& saved, std::string& why) {
    std::optional<std::vector<ReadSettingsKey>> read = readSettingsKeys(sources, why);
    if (!read) return std::nullopt;
    std::set<std::pair<std::string, std::string>> found;
    for (const ReadSettingsKey& key : *read) found.insert({foldedName(key.section), foldedName(key.key)});
    // The sections whose every key is read by its own name: the windows'
    // sections and [Resume] hold keys whose names are put together.
    static const std::set<std::string> named{"other", "mainframe", "setting", "init", "mcu", "parlex", "emem"};
    const settings::PrivateProfile profile(saved);
    std::string missed;
    for (const std::string& section : profile.sectionNames()) {
        if (!named.count(foldedName(section))) continue;
        for (const std::string& key : profile.keyNames(section))
            if (!found.count({foldedName(section), foldedName(key)})) missed += " [" + section + "] " + key;
    }
    if (!missed.empty()) {
        why = "the sources under " + sources.string() + " read " + std::to_string(read->size()) + " keys, but not" +
              missed + " of " + saved.string();
        return std::nullopt;
    }
    return read;
}

std::vector<ReadSettingsKey> recordedKeys(std::string_view record, const std::string& settingsName) {
    std::vector<ReadSettingsKey> keys;
    std::set<std::pair<std::string, std::string>> seen;
    for (const settings::RecordedRead& read : settings::parseRecordedReads(record)) {
        if (std::filesystem::path(read.file).filename() != settingsName) continue;
        if (!seen.insert({foldedName(read.section), foldedName(read.key)}).second) continue;
        const bool number = read.as == settings::ReadAs::Number;
        keys.push_back({read.section, read.key, number && read.fallback.empty() ? "0" : read.fallback, number,
                        "read by a running program"});
    }
    return keys;
}

std::vector<SavedSlot> unsavedSlots(const std::vector<SavedSlot>& savedSlots, const std::vector<ReadSettingsKey>& read) {
    std::set<std::pair<std::string, std::string>> known;
    for (const SavedSlot& slot : savedSlots) known.insert({foldedName(slot.section), foldedName(slot.key)});
    std::vector<SavedSlot> unsaved;
    for (const ReadSettingsKey& key : read) {
        if (!known.insert({foldedName(key.section), foldedName(key.key)}).second) continue;
        SavedSlot slot{key.section, key.key, key.fallback, isNumberList(key.fallback)};
        slot.unsaved = true;
        slot.startup = isStartupSection(key.section);
        unsaved.push_back(std::move(slot));
    }
    return unsaved;
}

std::vector<SweepBatch> wholeTable(const std::vector<SavedSlot>& savedSlots) {
    std::vector<SweepBatch> batches;
    for (const SavedSlot& slot : savedSlots)
        for (const TriedValue& value : triedValues()) batches.push_back({{slot, value, -1}});
    return batches;
}

std::vector<SweepBatch> reducedTable(const std::vector<SavedSlot>& savedSlots) {
    static const char* const kSingle[] = {"0", "a non-number", "1024", "16777215", "-1", "2147483647", "-2147483648"};
    // A list's numbers are many (a window for each in [Resume] WindowID):
    // each alone takes the values that divide or overflow; the sizes go
    // into every number at once, and a non-number into the whole value.
    static const char* const kEachNumber[] = {"0", "-1", "2147483647", "-2147483648"};
    static const char* const kEveryNumber[] = {"1024", "16777215"};
    // Each key's cases; the n-th case of every key goes to the n-th start
    // of its kind, so no start changes a key twice.
    std::vector<SweepBatch> windows;
    std::vector<SweepBatch> startup;
    for (const SavedSlot& slot : savedSlots) {
        SweepBatch cases;
        const bool text = !slot.numberList && !isInteger(slot.saved);
        if (text || slot.unsaved) {
            // The text in place of the whole value, list or not.
            SavedSlot whole = slot;
            whole.numberList = false;
            cases.push_back({whole, valueNamed("5,000 characters")});
        }
        if (!text || slot.unsaved) {
            if (slot.numberList) {
                SavedSlot whole = slot;
                whole.numberList = false;
                cases.push_back({whole, valueNamed("a non-number")});
                for (const char* value : kEveryNumber) cases.push_back({slot, valueNamed(value), -1});
                const std::vector<std::string> parts = splitCommas(slot.saved);
                for (const char* value : kEachNumber)
                    for (std::size_t number = 0; number < parts.size(); ++number)
                        if (!parts[number].empty()) cases.push_back({slot, valueNamed(value), static_cast<int>(number)});
            } else {
                for (const char* value : kSingle) cases.push_back({slot, valueNamed(value), -1});
            }
        }
        std::vector<SweepBatch>& starts = slot.startup ? startup : windows;
        if (starts.size() < cases.size()) starts.resize(cases.size());
        for (std::size_t i = 0; i < cases.size(); ++i) starts[i].push_back(std::move(cases[i]));
    }
    std::vector<SweepBatch> batches;
    for (std::vector<SweepBatch>* kind : {&windows, &startup})
        for (SweepBatch& batch : *kind)
            if (!batch.empty()) batches.push_back(std::move(batch));
    return batches;
}

std::string changedValue(const SweepCase& sweepCase) {
    const SavedSlot& slot = sweepCase.slot;
    if (!slot.numberList) return sweepCase.value.text;
    std::string text;
    const std::vector<std::string> parts = splitCommas(slot.saved);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool changed = !parts[i].empty() && (sweepCase.number < 0 || static_cast<std::size_t>(sweepCase.number) == i);
        text += (i ? "," : "") + (changed ? sweepCase.value.text : parts[i]);
    }
    return text;
}

std::string describe(const SweepCase& sweepCase) {
    const SavedSlot& slot = sweepCase.slot;
    std::string where = "[" + slot.section + "] " + slot.key;
    if (slot.numberList)
        where += sweepCase.number < 0 ? " every number" : " number " + std::to_string(sweepCase.number + 1);
    return where + " = " + sweepCase.value.name;
}

std::string describe(const SweepBatch& batch) {
    if (batch.size() == 1) return describe(batch.front());
    std::set<std::string> values;
    for (const SweepCase& sweepCase : batch) values.insert(sweepCase.value.name);
    std::string names;
    for (const std::string& value : values) names += (names.empty() ? "" : " or ") + value;
    return std::to_string(batch.size()) + " keys = " + names;
}

}  // namespace qel::host::test
