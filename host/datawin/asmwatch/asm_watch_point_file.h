// The ASM watch window's entries in a file of sections and keys: section
// "WatchPoint", one key "wp%03d" per entry, wp000 holding the window's last
// row, so that reading from wp000 and inserting each entry before the same
// row rebuilds the saved order.
#pragma once

#include "host/datawin/asmwatch/watch_point.h"
#include "host/datawin/numbered_section.h"
#include "platform/system/atomic_file_write.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::host {

inline constexpr const char* kWatchPointSection = "WatchPoint";

class AsmWatchPointFile {
public:
    // One key as read: its value, and the entry when the value is one.
    struct Line {
        std::string key;
        std::string value;
        std::optional<AsmWatchPoint> entry;
        // Where the key stands: only the run from wp000 is the window's list.
        NumberedKey::Place place = NumberedKey::Place::Listed;
        // The text after '=' as the file holds it.
        std::string stored;
    };

    // "wp%03d".
    static std::string keyName(std::size_t n);
    // The value the writer stores for an entry.
    static std::string format(const AsmWatchPoint& point);
    // The entry a value describes; none when the value is not one.
    static std::optional<AsmWatchPoint> parse(std::string_view value);

    // Every key of the section, each read whole: the numbered ones in the
    // order of their numbers (those after a missing number marked so), then
    // the others. A file that cannot be read gives none.
    static std::vector<Line> read(const std::string& file);
    // Writes the values in order (wp000 first), then the kept texts as the
    // file held them under the next numbers, in place of the section's
    // entries; every other line of the file stays as it stood. A value no
    // line can hold is left out and added to `leftOut`. A failure, with the
    // reason of the call that failed, leaves the file as it was.
    static system::FileWriteResult write(const std::string& file, const std::vector<std::string>& values,
                                         const std::vector<std::string>& keptTexts = {},
                                         std::vector<std::string>* leftOut = nullptr);
};

}  // namespace qel::host
