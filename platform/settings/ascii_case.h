// Case-insensitive comparison of profile names. Only ASCII letters fold:
// names in other scripts are compared byte for byte, as the 8-bit texts of
// stored settings expect.
#pragma once

#include <string_view>

namespace qel::settings {

constexpr char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

}  // namespace qel::settings
