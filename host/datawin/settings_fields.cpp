/*
 * Reads a profile string's numbers from left to right, one per letter of the kinds, and stops at
 * the first missing comma or bad number. The count returned thus tells the caller how many leading
 * fields are good.
 */
#include "host/datawin/settings_fields.h"

#include <charconv>
#include <limits>

namespace qel::host {

namespace {

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// One number at `at`; advances past it.
bool scanOne(std::string_view text, std::size_t& at, char kind, std::int64_t& value) {
    while (at < text.size() && space(text[at])) ++at;
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    if (kind == 'x') {
        // The prefix is skipped only if something follows it, since from_chars does not take "0x"
        // itself.
        if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) first += 2;
        std::uint32_t number = 0;
        const auto [next, error] = std::from_chars(first, last, number, 16);
        // Nine digits such as 100000000 overflow 32 bits and fail here rather than being cut.
        if (error != std::errc{}) return false;
        value = number;
        at = static_cast<std::size_t>(next - text.data());
        return true;
    }
    // from_chars accepts a minus but no plus.
    if (first != last && *first == '+') ++first;
    std::int32_t number = 0;
    const auto [next, error] = std::from_chars(first, last, number, 10);
    if (error != std::errc{}) return false;
    value = number;
    at = static_cast<std::size_t>(next - text.data());
    return true;
}

}  // namespace

// "0x1F, -5,abc" with kinds "xdd" gives {31, -5}: the third field fails and ends the reading.
std::vector<std::int64_t> scanFields(std::string_view text, std::string_view kinds) {
    std::vector<std::int64_t> values;
    std::size_t at = 0;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (i > 0) {
            if (at >= text.size() || text[at] != ',') break;
            ++at;
        }
        std::int64_t value = 0;
        if (!scanOne(text, at, kinds[i], value)) break;
        values.push_back(value);
    }
    return values;
}

}  // namespace qel::host
