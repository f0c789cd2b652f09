/*
 * Chooses a radix from a word's prefix or suffix and accumulates the remaining digits into 32
 * bits. NotNumber means the word does not have the form of a number, which leaves the caller to
 * decide what it is; Failed carries an error number for a malformed or too large one.
 */
#include "core/expr/asmexpr/asm_number.h"

#include "core/expr/asmexpr/asm_errors.h"

#include <cctype>
#include <limits>
#include <optional>

namespace qel::core::expr::asmexpr {

namespace {

using Kind = ConvertedNumber::Kind;

std::optional<std::uint32_t> digitValue(char c, std::uint32_t radix) {
    const auto u = static_cast<unsigned char>(c);
    if (radix == 16) {
        if (std::isdigit(u)) return u - '0';
        if (u >= 'a' && u <= 'f') return u - 'a' + 10;
        if (u >= 'A' && u <= 'F') return u - 'A' + 10;
        return std::nullopt;
    }
    // Radixes other than 16 accept decimal digits alone, each below the radix.
    if (u >= '0' && static_cast<std::uint32_t>(u - '0') < radix) return u - '0';
    return std::nullopt;
}

ConvertedNumber failed(std::uint32_t error) { return {Kind::Failed, 0, error}; }

bool startsWithDigit(std::string_view w) {
    return !w.empty() && std::isdigit(static_cast<unsigned char>(w.front()));
}

}  // namespace

ConvertedNumber convertDigits(std::string_view digits, std::uint32_t radix) {
    // A zero radix would divide by zero in the overflow test.
    if (digits.empty() || radix == 0) return {};
    std::uint32_t value = 0;
    constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
    for (char c : digits) {
        const auto d = digitValue(c, radix);
        if (!d) return {};
        // Tests before multiplying, so nothing wraps. In radix 10 with value 429496729, digit 5
        // passes and gives 4294967295; digit 6 makes the left side 429496728 and fails.
        if ((kMax - *d) / radix < value) return failed(err::kOutOfRange);
        value = value * radix + *d;
    }
    return {Kind::Number, value, 0};
}

ConvertedNumber convertNumber(std::string_view word, std::uint32_t defaultRadix) {
    if (word.empty()) return {};
    if (word.front() == '%') {
        if (word.size() < 2 || (word[1] != '0' && word[1] != '1')) return failed(err::kBadNumber);
        return convertDigits(word.substr(1), 2);
    }
    if (word.size() >= 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X'))
        return convertDigits(word.substr(2), 16);
    if (word.front() == '@') {
        if (word.size() < 2 || !std::isdigit(static_cast<unsigned char>(word[1])))
            return failed(err::kBadNumber);
        return convertDigits(word.substr(1), 10);
    }
    const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(word.back())));
    std::uint32_t suffixRadix = 0;
    bool needsDigit = true;
    // B is itself a hexadecimal digit: "101B" is 5 with default radix 10, but 0x101B with 16.
    if (last == 'B' && defaultRadix != 16) suffixRadix = 2;
    if (last == 'H') {
        suffixRadix = 16;
        // With another default radix a leading digit tells a number from a name: "0FFH" is 255,
        // "FFH" is NotNumber. With 16, "FFH" is 255 too.
        needsDigit = defaultRadix != 16;
    }
    if (last == 'O') suffixRadix = 8;
    if (suffixRadix == 0) return convertDigits(word, defaultRadix);
    if (word.size() == 1) return failed(err::kBadNumber);
    if (needsDigit && !startsWithDigit(word)) return {};
    return convertDigits(word.substr(0, word.size() - 1), suffixRadix);
}

}  // namespace qel::core::expr::asmexpr
