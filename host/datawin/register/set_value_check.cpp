/*
 * Turns values into text and text into values for the radixes 16, 10 and 2. Reading goes through
 * the core's expression evaluator, writing is done here, and a conversion chains the two. Both
 * index mappings fall back to hexadecimal for input they do not know.
 */
#include "host/datawin/register/set_value_check.h"

#include <cstdio>

namespace qel::host {

int setValueRadixIndex(std::uint32_t radix) { return radix == 10 ? 1 : radix == 2 ? 2 : 0; }

std::uint32_t setValueIndexRadix(int index) { return index == 1 ? 10 : index == 2 ? 2 : 16; }

std::string setValueText(std::uint32_t value, std::uint32_t radix) {
    char text[40];
    if (radix == 10) {
        std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value));
        return text;
    }
    if (radix == 2) {
        if (value == 0) return "0";
        std::string bits;
        // Each pass puts the lowest bit in front, so 6 grows as 0, 10, 110. Zero would leave the
        // text empty, hence its own answer above.
        for (; value; value >>= 1) bits.insert(bits.begin(), char('0' + (value & 1u)));
        return bits;
    }
    std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(value));
    return text;
}

std::optional<std::uint32_t> setValueEval(const CoreFunctions& core, const std::string& text, std::uint32_t radix) {
    std::uint32_t value = 0;
    if (!core.EXP_Eval || core.EXP_Eval(text.c_str(), static_cast<int>(radix), 0, &value) != 1) return std::nullopt;
    return value;
}

std::optional<std::string> setValueConvert(const CoreFunctions& core, const std::string& text, std::uint32_t from,
                                           std::uint32_t to) {
    std::optional<std::uint32_t> value = setValueEval(core, text, from);
    // The old radix wins when both would work: 10 read as hexadecimal becomes 16 in decimal.
    if (!value) value = setValueEval(core, text, to);
    if (!value) return std::nullopt;
    return setValueText(*value, to);
}

}  // namespace qel::host
