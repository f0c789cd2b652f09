// Values taken one after another from the front of a fuzz input; a value
// the input runs out in the middle of is filled with zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qel::fuzz {

template <typename T>
T take(const std::uint8_t*& data, std::size_t& size) {
    T value{};
    const std::size_t n = size < sizeof value ? size : sizeof value;
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

}  // namespace qel::fuzz
