// Text to number as the number service reads it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qel::macro {

// The text's number in the base (0: by its prefix, 2 to 36); 0 for a bad
// base or a text without digits; nothing on a range error (a value past
// 0xFFFFFFFF, or a negative number other than 0).
std::optional<std::uint32_t> ToUnsigned32(std::string_view text, std::int32_t base);

}  // namespace qel::macro
