// The three-way comparison rules every table of the symbol layer shares.
#pragma once

#include <cstdint>
#include <string_view>

namespace qel::core {

// Byte-wise, bytes taken as unsigned, like the standard string comparison.
int compareExact(std::string_view a, std::string_view b);
// The same after folding the ASCII letters A-Z to a-z in both texts.
int compareNoCase(std::string_view a, std::string_view b);
inline bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && compareNoCase(a, b) == 0;
}

template <class T>
int compareUnsigned(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace qel::core
