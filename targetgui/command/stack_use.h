// How deep a stack was used, from the access marks a recording window keeps
// for its addresses.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace qel::targetgui {

struct StackUse {
    std::uint32_t used = 0;
    std::uint32_t whole = 0;
    double percent = 0;
};

// The marks of the 64 addresses from `address` on: bit j for address + j.
// False when they cannot be read.
using MarkReader = std::function<bool(std::uint32_t address, std::uint64_t& marks)>;

// The use of [low, high]: the lowest marked address is the deepest use.
// Nothing when the marks cannot be read.
inline std::optional<StackUse> stackUse(std::uint32_t low, std::uint32_t high, const MarkReader& read) {
    if (low == high) return StackUse{};
    std::optional<std::uint32_t> deepest;
    for (std::uint64_t block = low & ~std::uint64_t{7}; block <= high && !deepest; block += 64) {
        std::uint64_t marks = 0;
        if (!read(static_cast<std::uint32_t>(block), marks)) return std::nullopt;
        for (std::uint64_t j = 0; j < 64 && block + j <= high; ++j) {
            if (block + j < low) continue;
            if ((marks >> j) & 1u) {
                deepest = static_cast<std::uint32_t>(block + j);
                break;
            }
        }
    }
    StackUse use;
    use.whole = high - low + 1;
    if (deepest) {
        use.used = high - *deepest + 1;
        use.percent = static_cast<double>(use.used) / use.whole * 100.0;
    }
    return use;
}

}  // namespace qel::targetgui
