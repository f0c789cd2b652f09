// The target's address space as the loaders see it: 24 bits, so that every
// address fits the six hexadecimal digits of the monitor's frames.
#pragma once

#include <cstdint>

namespace qel::core::loaders {

inline constexpr std::uint32_t kTopAddress = 0xFFFFFF;

// True when `length` bytes from `start` stay inside the address space
// (a length of 0 always fits).
constexpr bool fitsAddressSpace(std::uint64_t start, std::uint64_t length) {
    return length == 0 ? start <= std::uint64_t{kTopAddress} + 1
                       : start + length - 1 <= kTopAddress;
}

}  // namespace qel::core::loaders
