/*
 * Reads a field's text as a number, steps it and formats the result, holding no state, so the
 * caller keeps the last value.
 */
#include "host/frame/controls/spin_value.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace qel::host {

std::optional<int> spinFieldNumber(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    if (text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    int value = 0;
    // Nine digits reach at most 999999999, which fits an int, so the conversion cannot overflow.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

int steppedSpinValue(std::string_view text, int last, SpinRange range, int steps) {
    const int low = std::min(range.low, range.high);
    const int high = std::max(range.low, range.high);
    const std::int64_t from = spinFieldNumber(text).value_or(last);
    // The sum is taken in 64 bits so that it cannot overflow; in 0 to 100, "250" plus 1 gives 251,
    // clamped to 100.
    return static_cast<int>(std::clamp(from + steps, std::int64_t(low), std::int64_t(high)));
}

std::string spinText(int value) { return std::to_string(value); }

}  // namespace qel::host
