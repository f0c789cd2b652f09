/*
 * Splits a text into a leading number and the word after it, and from these chooses between a bar
 * and plain text.
 */
#include "core/target/progress_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace qel::core {
namespace {

// The cast is needed because isspace is undefined for negative char values.
bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string_view skipBlanks(std::string_view text) {
    const auto first = std::find_if_not(text.begin(), text.end(), isBlank);
    return text.substr(std::size_t(first - text.begin()));
}

}  // namespace

ProgressDisplay interpretProgressText(std::string_view text) {
    const std::string_view trimmed = skipBlanks(text);
    std::string_view digits = trimmed;
    // from_chars accepts a minus sign but no plus sign.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    long number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Also taken when the number is too large for a long.
    if (error != std::errc{}) return {std::nullopt, std::string(text)};

    const std::string_view rest = skipBlanks(digits.substr(std::size_t(end - digits.data())));
    const auto wordEnd = std::find_if(rest.begin(), rest.end(), isBlank);
    const std::string_view word = rest.substr(0, std::size_t(wordEnd - rest.begin()));
    if (word.empty()) return {std::nullopt, std::string(text)};
    // "12 files left" shows "files". No blank is needed before the sign, so "50%" draws a bar.
    if (word != "%") return {std::nullopt, std::string(word)};
    // "150 %" draws the bar at 100 but keeps "150 %" as its label.
    return {int(std::clamp(number, 0L, 100L)), std::string(trimmed)};
}

}  // namespace qel::core
