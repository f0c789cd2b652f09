// A section of a watch-point file whose entries are keys numbered from 0
// ("wp000", "cwp0", ...). A window loads only the run of keys from 0 up to
// the first missing number (and within its own limits); the entries it does
// not load are kept aside, named to the user once and written back after
// the window's own entries, and a save leaves every other line of the
// section as it stood, so that no save loses what the file held. A second
// line of an entry's key, which no load shows, is named too, and left out
// of the save: kept, it would come back as the entry once the user had
// deleted the entry of the first line.
#pragma once

#include <cstddef>
#include <functional>
#include "platform/settings/ini_document.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qel::host {

struct NumberedKey {
    enum class Place {
        Listed,      // in the run of numbers from 0
        AfterGap,    // numbered, after a missing number
        Unnumbered,  // a key of the section that names no entry
        Repeated,    // a second line of a key that names an entry
    };
    std::string key;
    std::string value;
    Place place = Place::Listed;
    // The text after the key's '=' as the file holds it, which reads back
    // as the value under any key name.
    std::string stored;

    // The first line of a key that names an entry, which a window may load.
    static bool entryAt(Place place) { return place == Place::Listed || place == Place::AfterGap; }
};

// The section's keys: those named as `keyName` names an entry (in any case)
// in the order of their numbers, then the others in file order, leaving out
// the names in `skip`, then the later lines of the entries' keys (Repeated)
// in file order. A name given twice counts once, as look-ups see it.
std::vector<NumberedKey> readNumberedSection(const settings::IniDocument& document, std::string_view section,
                                             std::string_view prefix,
                                             const std::function<std::string(std::size_t)>& keyName,
                                             const std::vector<std::string_view>& skip = {});

// What a window kept of a file it could not load: the entries' texts as the
// file held them, written after the window's entries under the next
// numbers. Every other line of the section stays in the file by itself.
struct KeptEntries {
    std::vector<std::string> texts;

    bool empty() const { return texts.empty(); }
    void keep(const NumberedKey& key);
};

// What a window kept aside, per file, and the files whose unloaded entries
// the user has been told of.
class KeptFiles {
public:
    // Nothing kept when the file left nothing aside.
    const KeptEntries& of(const std::string& file) const;
    void set(const std::string& file, KeptEntries kept);
    void forget(const std::string& file) { files_.erase(file); }
    // True the first time only for each file: the message about what a file
    // holds aside is given once, not at every load of it.
    bool firstTelling(const std::string& file) { return told_.insert(file).second; }

private:
    std::map<std::string, KeptEntries> files_;
    std::set<std::string> told_;
};

// The keys a load left aside, grouped by reason, for one message.
class UnloadedEntries {
public:
    void add(const std::string& key, const std::string& reason);
    // A second line of an entry's key, which the next save leaves out.
    void addRepeated(const std::string& key);
    bool empty() const { return reasons_.empty(); }
    // "These <what> of <file> were not loaded:" then a line per reason with
    // the first keys and their count, then what becomes of them.
    std::string message(std::string_view what, const std::string& file) const;

private:
    // Reasons in the order first met, each with its keys.
    std::vector<std::pair<std::string, std::vector<std::string>>> reasons_;
    bool repeated_ = false;
};

// The text after '=' that reads back as `value`: in double quotes when the
// value has blanks around it or double quotes around it, which a reading
// takes off. None for a value with a line feed, which no line holds.
std::optional<std::string> storedText(std::string_view value);

// One message naming the window's entries a save left out of `file`.
std::string leftOutMessage(std::string_view what, const std::string& file, const std::vector<std::string>& leftOut);

// The entry lines of a save: the values under keyName(0), keyName(1), ...,
// each as `stored` gives it (by default its storedText), then the kept
// texts as they stand under the next numbers. A value no line can hold is
// left out (and added to `leftOut`) without using a number.
using StoredForm = std::function<std::string(const std::string& value)>;
std::vector<std::string> numberedLines(const std::vector<std::string>& values, const std::vector<std::string>& keptTexts,
                                       const std::function<std::string(std::size_t)>& keyName,
                                       std::vector<std::string>* leftOut = nullptr, const StoredForm& stored = {});

// The section's lines after a save. The save owns every line of a key that
// names an entry and the first line of each name in `owned`: they give way
// to `lines`, put where the first of them stood (else after the section's
// last key), each ending as the line it takes the place of. Every other line
// (comments, later lines of an owned name, keys that name no entry, lines
// that hold no key) stays as it stood.
using SectionLines = std::vector<settings::IniDocument::SectionLine>;
SectionLines savedSectionLines(const std::optional<SectionLines>& current, const std::vector<std::string>& lines,
                               std::string_view prefix, const std::function<std::string(std::size_t)>& keyName,
                               const std::vector<std::string_view>& owned = {});

}  // namespace qel::host
