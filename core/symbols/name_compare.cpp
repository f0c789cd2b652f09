#include "core/symbols/name_compare.h"

#include <algorithm>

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

int compareNoCase(std::string_view a, std::string_view b) { return compareMapped(a, b, fold); }

}  // namespace qel::core
