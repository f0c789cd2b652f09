// Copies a text into a caller's fixed-size buffer: cut to fit, always ended
// with a zero. Returns the number of characters copied.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qel::core {

inline std::int32_t copyToCaller(char* buffer, std::size_t size, std::string_view text) {
    if (!buffer || size == 0) return 0;
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return std::int32_t(n);
}

inline std::size_t callerSize(std::int32_t size) { return size > 0 ? std::size_t(size) : 0; }

}  // namespace qel::core
