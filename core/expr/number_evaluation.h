// An expression text evaluated to one number for the callers that read
// addresses and values.
#pragma once

#include <cstdint>
#include <optional>

#include "core/api/cexp.h"

namespace qel::core::expr {

// True with the value, or true with error 6403 after an assignment (value
// untouched); false with the error set.
bool evaluateNumber(const char* text, std::uint32_t& value);

// The value of a result of kind 1 or 5 extended by its type: integers by
// their size and sign, bool and wchar_t without sign, enums with it; nothing
// for other types (the caller's value stays).
std::optional<std::uint32_t> extendedValue(ANSWER_tag& answer);

}  // namespace qel::core::expr
