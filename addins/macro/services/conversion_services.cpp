// Error texts and text to number (INT 97, 98).
#include "addins/macro/services/conversion_services.h"

#include "addins/macro/services/service_families.h"

namespace qel::macro {
namespace {

constexpr std::int32_t kMaxBase = 36;

// Letters of either case count from 10, so Z is 35, the highest digit of base 36. Any other
// character gives -1, which isDigitOf refuses in every base.
int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    return -1;
}

bool isDigitOf(char c, std::int32_t base) {
    const int d = digitValue(c);
    return d >= 0 && d < base;
}

// The range from tab to carriage return also takes in line feed, vertical tab and form feed,
// whatever the locale.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

// Reads white space, one optional sign, an optional prefix and then digits up to the first
// character that is not one. What follows is ignored: "12ab" in base 10 gives 12.
std::optional<std::uint32_t> ToUnsigned32(std::string_view text, std::int32_t base) {
    if (base < 0 || base > kMaxBase) return 0u;
    std::size_t at = 0;
    while (at < text.size() && isSpace(text[at])) ++at;
    bool negative = false;
    const std::int32_t signBase = base == 0 ? 10 : base;
    if (at < text.size() && !isDigitOf(text[at], signBase)) {
        if (text[at] == '+') ++at;
        else if (text[at] == '-') {
            negative = true;
            ++at;
        }
    }
    const auto hexPrefix = [&] {
        return at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X');
    };
    // Base 0 is settled by the prefix: "0x1F" gives 31 and "017" gives 15. The octal zero is left
    // in place, as it is a digit itself.
    if (base == 0) {
        if (hexPrefix()) {
            base = 16;
            at += 2;
        } else if (at < text.size() && text[at] == '0') {
            base = 8;
        } else {
            base = 10;
        }
    } else if (base == 16 && hexPrefix()) {
        at += 2;
    }
    // Before each step the value fits 32 bits, so multiplying by at most 36 and adding a digit
    // cannot overflow 64. 4294967295 is accepted and 4294967296 is a range error.
    std::uint64_t value = 0;
    bool overflow = false;
    bool nonZero = false;
    for (; at < text.size() && isDigitOf(text[at], base); ++at) {
        const int d = digitValue(text[at]);
        if (d != 0) nonZero = true;
        // A negative number only needs to be known as zero or not: "-0" gives 0, "-5" gives
        // nothing.
        if (negative || overflow) continue;
        value = value * std::uint64_t(base) + std::uint64_t(d);
        if (value > 0xFFFFFFFFull) overflow = true;
    }
    if (overflow || (negative && nonZero)) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::uint32_t SvcErrorText(ServiceCall& call) {
    const std::uint32_t number = call.arg(0), out = call.arg(1);
    ErrorTextPort* table = call.machine().ports().errorText;
    if (!table) return 0;
    const CoreFunctions* core = call.machine().ports().core;
    // English is the choice when the core or its language function is absent, and when that
    // function answers 1.
    const bool english = !core || !core->ENV_Get_LANG || core->ENV_Get_LANG() == 1;
    const auto text = table->text(number, english);
    if (!text) return 0;
    call.putText(out, std::string_view(*text).substr(0, kServiceTextLimit), kServiceTextLimit + 1);
    return 1;
}

// Returns 0 on a range error and leaves the output word alone. A bad base or a text without digits
// still counts as success and stores 0.
std::uint32_t SvcToNumber(ServiceCall& call) {
    const std::string text = call.text(0);
    const auto base = static_cast<std::int32_t>(call.arg(1));
    const std::uint32_t out = call.arg(2);
    const auto value = ToUnsigned32(text, base);
    if (!value) return 0;
    call.putWord(out, *value);
    return 1;
}

}  // namespace qel::macro
