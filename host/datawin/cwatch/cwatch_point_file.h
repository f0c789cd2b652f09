// The C watch's rows in the program's watch-point file: section
// "CWatch Window", "num of points" and one key "cwp%d" per root row's
// expression, in list order. The ASM watch keeps its own section of the
// same file, which this leaves alone.
#pragma once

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
    };

    // "cwp%d".
    static std::string keyName(std::size_t n);
    // The entries "num of points" counts, each value read whole; a count
    // beyond the keys the section holds reads only as many keys. None when
    // the file cannot be read.
    static std::vector<Entry> read(const std::string& file);
    // Replaces the section by the values in order; false when the file
    // could not be written, which leaves it as it was.
    static bool write(const std::string& file, const std::vector<std::string>& values);
};

}  // namespace qel::host
