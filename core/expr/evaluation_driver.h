// One evaluation of a parsed chain: the walk with its stack, then the result
// record built from the entry left on top.
#pragma once

#include <cstdint>

#include "core/api/cexp.h"

namespace qel::core::expr {

// Null on failure with the current error set: the evaluator's detail number,
// or target control's own error when it refused a read or write.
ANSWER_tag* evaluateChain(const Symbol_Node_tag* chain, int mode, std::uint32_t scopeAddress);

// The low bytes of value that a type of this kind and size holds (bool as 0
// or 1); the rest of the result is zero.
std::uint32_t storedAtWidth(std::uint32_t kind, std::uint32_t size, std::uint32_t value);

}  // namespace qel::core::expr
