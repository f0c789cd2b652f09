// Filling an error message's template from the current error's parameter
// slots. Shared by the error table's library and the host's error display,
// which show the same texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qel::targetgui {

// One parameter slot of the current error: "%d" and "%x" show the value,
// "%s" the text.
struct ErrorParameter {
    std::uint32_t value = 0;
    std::string_view text;
};

// A message is shown from a 512-character buffer with its terminator, so a
// filled text keeps at most this many characters.
inline constexpr std::size_t kMaxErrorTextLength = 511;

// The k-th placeholder takes values[k] whatever its letter: "%d" the value as a
// signed decimal, "%x" in lower-case hexadecimal, "%s" the text. A placeholder
// without a slot shows 0 or nothing; "%" before any other character stays as
// it is. Longer results are cut at kMaxErrorTextLength, never inside a
// multi-byte character.
std::string fillErrorTemplate(std::string_view format, std::span<const ErrorParameter> values);

// "internal error (<number>)": the text of a number no row has.
std::string unknownErrorText(std::uint32_t number);

}  // namespace qel::targetgui
