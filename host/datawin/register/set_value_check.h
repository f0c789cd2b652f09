// The "Set Value" dialog without its window: the radix of each drop-down
// entry, the text a value has in a radix, the conversion when the radix
// changes and the check of OK.
#pragma once

#include "host/frame/app/core_functions.h"
#include "platform/portable_types.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qel::host {

inline constexpr int kSetValueIllegal = 804;

// Drop-down entries "HEX", "DEC", "BIN".
QEL_EXPORT int setValueRadixIndex(std::uint32_t radix);
QEL_EXPORT std::uint32_t setValueIndexRadix(int index);
// The value in a radix: upper-case hexadecimal, decimal, or binary digits
// without leading zeros.
QEL_EXPORT std::string setValueText(std::uint32_t value, std::uint32_t radix);
// An expression's value in a radix; nothing when it is not one.
QEL_EXPORT std::optional<std::uint32_t> setValueEval(const CoreFunctions& core, const std::string& text,
                                                     std::uint32_t radix);
// The text after the radix changed from `from` to `to`: evaluated in the old
// radix, else in the new one, written in the new one; nothing when neither.
QEL_EXPORT std::optional<std::string> setValueConvert(const CoreFunctions& core, const std::string& text,
                                                      std::uint32_t from, std::uint32_t to);

}  // namespace qel::host
