// A section of a watch-point file whose entries are keys numbered from 0
// ("wp000", "cwp0", ...). A window loads only the run of keys from 0 up to
// the first missing number (and within its own limits); everything else the
// section holds is kept aside, named to the user once per load and written
// back after the window's own entries, so that no save loses what the file
// held.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qel::settings {
class IniDocument;
}

namespace qel::host {

struct NumberedKey {
    enum class Place {
        Listed,      // in the run of numbers from 0
        AfterGap,    // numbered, after a missing number
        Unnumbered,  // a key of the section that names no entry
    };
    std::string key;
    std::string value;
    Place place = Place::Listed;
};

// The section's keys: those named as `keyName` names an entry (in any case)
// in the order of their numbers, then the others in file order, leaving out
// the names in `skip`. A name given twice counts once, as look-ups see it.
std::vector<NumberedKey> readNumberedSection(const settings::IniDocument& document, std::string_view section,
                                             std::string_view prefix,
                                             const std::function<std::string(std::size_t)>& keyName,
                                             const std::vector<std::string_view>& skip = {});

// What a window kept of a file it could not load.
struct KeptEntries {
    // Entry values, written after the window's entries under the next numbers.
    std::vector<std::string> values;
    // Keys that name no entry, written back under their own names.
    std::vector<std::pair<std::string, std::string>> otherKeys;

    bool empty() const { return values.empty() && otherKeys.empty(); }
    void keep(const NumberedKey& key);
};

// What a window kept aside, per file.
class KeptFiles {
public:
    // Nothing kept when the file left nothing aside.
    const KeptEntries& of(const std::string& file) const;
    void set(const std::string& file, KeptEntries kept);
    void forget(const std::string& file) { files_.erase(file); }

private:
    std::map<std::string, KeptEntries> files_;
};

// The keys a load left aside, grouped by reason, for one message.
class UnloadedEntries {
public:
    void add(const std::string& key, const std::string& reason);
    bool empty() const { return reasons_.empty(); }
    // "These <what> of <file> were not loaded:" then a line per reason with
    // the first keys and their count, then that they stay in the file.
    std::string message(std::string_view what, const std::string& file) const;

private:
    // Reasons in the order first met, each with its keys.
    std::vector<std::pair<std::string, std::vector<std::string>>> reasons_;
};

// The section written anew: the entries under keyName(0), keyName(1), ...
// after the leading keys, then the other keys as they were; each value
// stored so that it reads back the same.
std::vector<std::pair<std::string, std::string>> numberedSection(
    std::vector<std::pair<std::string, std::string>> leading, const std::vector<std::string>& values,
    const std::vector<std::pair<std::string, std::string>>& otherKeys,
    const std::function<std::string(std::size_t)>& keyName);

}  // namespace qel::host
