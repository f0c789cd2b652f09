/*
 * Turns typed text into a 32-bit value by the first evaluator available: a replacement set by the
 * caller, the core's entry point looked up by name, or a plain number parser. The choice is made
 * anew on each call.
 */
#include "host/frame/dialogs/expression_value.h"

#include "core/api/exp.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/errors/err_functions.h"

#include <charconv>

namespace qel::host {

namespace {

std::function<std::optional<std::uint32_t>(const std::string&, int)>& evaluatorOverride() {
    static std::function<std::optional<std::uint32_t>(const std::string&, int)> evaluate;
    return evaluate;
}

constexpr std::int32_t kSyntaxError = 2600;

// Accepts outer blanks, one minus sign and, in radix 16, a 0x prefix after the sign.
std::optional<std::uint32_t> plainNumber(const std::string& text, int radix) {
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    while (begin < end && *begin == ' ') ++begin;
    while (end > begin && end[-1] == ' ') --end;
    bool negative = false;
    if (begin < end && *begin == '-') {
        negative = true;
        ++begin;
    }
    // Needs at least one character after the prefix: a bare "0x" keeps it, parses as 0 and is
    // refused because the "x" is left over.
    if (radix == 16 && end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X'))
        begin += 2;
    std::uint32_t value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, radix);
    // Refuses blank text, trailing characters and values past 32 bits, such as 4294967296 in radix
    // 10.
    if (begin == end || error != std::errc{} || stop != end) {
        ERR_SetErrMsg(kSyntaxError);
        return std::nullopt;
    }
    // Negation wraps modulo 2^32: "-1" gives 0xFFFFFFFF and "-0x10" in radix 16 gives 0xFFFFFFF0.
    return negative ? 0u - value : value;
}

}  // namespace

std::optional<std::uint32_t> evaluateExpression(const std::string& text, int radix) {
    if (evaluatorOverride()) return evaluatorOverride()(text, radix);
    if (auto eval = reinterpret_cast<decltype(&EXP_Eval)>(findCoreEntryPoint("EXP_Eval"))) {
        std::uint32_t value = 0;
        // Only a return of 1 counts as success; the value is then the one written through the
        // pointer.
        if (eval(text.c_str(), radix, 0, &value) != 1) return std::nullopt;
        return value;
    }
    return plainNumber(text, radix);
}

void setExpressionEvaluator(
    std::function<std::optional<std::uint32_t>(const std::string&, int)> evaluate) {
    evaluatorOverride() = std::move(evaluate);
}

}  // namespace qel::host
