// Reading a whole decimal number typed as a command argument.
#pragma once

#include <charconv>
#include <cstring>
#include <optional>

namespace qel::targetgui {

// The number when the whole text is one (an optional "-" and digits), else
// nothing: a typing slip must not pass as a different value.
inline std::optional<int> wholeDecimal(const char* text) {
    if (!text) return std::nullopt;
    const char* const end = text + std::strlen(text);
    int value = 0;
    const auto [next, error] = std::from_chars(text, end, value, 10);
    if (error != std::errc() || next != end || next == text) return std::nullopt;
    return value;
}

}  // namespace qel::targetgui
