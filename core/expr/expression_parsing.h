// A text into a caller-owned chain, with the errors the parse reports.
#pragma once

#include <cstddef>

#include "core/api/cexp.h"

namespace qel::core::expr {

// Longest expression text; longer ones are refused before they are copied.
inline constexpr std::size_t kLongestExpression = 2045;

// True with *chain set; false with the current error set (6401 for a null or
// empty text, 6404 for anything that does not parse).
bool parseExpression(const char* text, Symbol_Node_tag** chain);

}  // namespace qel::core::expr
