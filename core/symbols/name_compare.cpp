/*
 * Orders names by their bytes taken as unsigned and answers -1, 0 or 1. Texts of known length
 * share one loop that takes a byte mapping; the ExactNameOrder operators read zero-terminated text
 * directly.
 */
#include "core/symbols/name_compare.h"

#include "core/symbols/indexed_list.h"

#include <algorithm>
#include <cstring>

namespace qel::core {
namespace {

unsigned char fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

template <class Map>
int compareMapped(std::string_view a, std::string_view b, Map map) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = map(static_cast<unsigned char>(a[i]));
        const unsigned char y = map(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return compareUnsigned(a.size(), b.size());
}

}  // namespace

int compareExact(std::string_view a, std::string_view b) {
    return compareMapped(a, b, [](unsigned char c) { return c; });
}

int ExactNameOrder::operator()(const char* a, const char* b) const {
    const int c = std::strcmp(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int ExactNameOrder::operator()(std::string_view a, const char* b) const {
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        // A zero in b means b ended first, so a is greater; stopping here also keeps the loop from
        // reading past b's end.
        if (y == 0 || x != y) return y == 0 || x > y ? 1 : -1;
    }
    return b[a.size()] == 0 ? 0 : -1;
}

// Folding changes the order too: "A" against "_" gives 1 here (97 against 95) but -1 in
// compareExact (65 against 95).
int compareNoCase(std::string_view a, std::string_view b) { return compareMapped(a, b, fold); }

}  // namespace qel::core
