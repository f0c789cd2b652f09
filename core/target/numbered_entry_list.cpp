/*
 * Stores name and text pairs under numbered keys and reads them back in key order. Writing and
 * reading keep separate counters, so a read can run from the start while appends continue at the
 * end. The first missing or blank value ends the list.
 */
#include "core/target/numbered_entry_list.h"

#include "core/target/settings_keys.h"

#include <cstdio>

namespace qel::core {

std::string NumberedEntryList::key(std::int32_t number) const {
    char digits[16];
    // Pads to at least three digits: 7 gives "007", while 1000 gives "1000".
    std::snprintf(digits, sizeof digits, "%03d", int(number));
    return std::string(keyPrefix_) + digits;
}

bool NumberedEntryList::write(const ProfileFile& file, const char* name, const char* text,
                              std::int32_t mode) {
    if (mode == kNoWrite) return true;
    if (mode == kReplaceAll) {
        file.deleteSection(section_);
        writeCounter_ = 0;
    }
    if (!name || !text) return true;
    file.writeText(section_, key(writeCounter_), std::string(name) + " " + text);
    ++writeCounter_;
    return true;
}

std::optional<NumberedEntry> NumberedEntryList::readNext(const ProfileFile& file, bool restart) {
    if (restart) readCounter_ = 0;
    const std::string value =
        file.readText(section_, key(readCounter_), "", settings::kEntryChars - 1);
    // Advances even at the end of the list, so only a restart returns to earlier entries.
    ++readCounter_;
    const auto start = value.find_first_not_of(" \t");
    if (start == std::string::npos) return std::nullopt;
    // Only the first blank separates: a text of several words stays whole.
    const auto blank = value.find_first_of(" \t", start);
    // A name without a blank after it is a valid entry with empty text.
    if (blank == std::string::npos) return NumberedEntry{value.substr(start), {}};
    std::string text = value.substr(blank + 1);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return NumberedEntry{value.substr(start, blank - start), std::move(text)};
}

}  // namespace qel::core
