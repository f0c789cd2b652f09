// The C watch's rows in the program's watch-point file: section
// "CWatch Window", "num of points" and one key "cwp%d" per root row's
// expression, in list order. The ASM watch keeps its own section of the
// same file, which this leaves alone.
#pragma once

#include "host/datawin/numbered_section.h"
#include "platform/system/atomic_file_write.h"

#include <string>
#include <vector>

namespace qel::host {

inline constexpr const char* kCwatchPointSection = "CWatch Window";
inline constexpr const char* kCwatchPointCount = "num of points";

class CwatchPointFile {
public:
    struct Entry {
        std::string key;
        std::string value;
        NumberedKey::Place place = NumberedKey::Place::Listed;
        // A numbered key that "num of points" does not count (the count is
        // missing, no number, or smaller).
        bool uncounted = false;
        // The text after '=' as the file holds it.
        std::string stored;
        // The window loads the keys from cwp0 that the count covers.
        bool listed() const { return place == NumberedKey::Place::Listed && !uncounted; }
    };

    // "cwp%d".
    static std::string keyName(std::size_t n);
    // Every key of the section but the count, each value read whole: the
    // numbered ones in the order of their numbers, then the others. None
    // when the file cannot be read.
    static std::vector<Entry> read(const std::string& file);
    // Writes the count of the entries written, the values in order and
    // then the kept texts as the file held them under the next numbers, in
    // place of the section's count and entries; every other line of the file
    // stays as it stood. A value no line can hold is left out and added to
    // `leftOut`. A failure, with the reason of the call that failed, leaves
    // the file as it was.
    static system::FileWriteResult write(const std::string& file, const std::vector<std::string>& values,
                                         const std::vector<std::string>& keptTexts = {},
                                         std::vector<std::string>* leftOut = nullptr);
};

}  // namespace qel::host
