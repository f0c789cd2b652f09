// Reading a C expression decides which of its names are typedefs, in the
// evaluator's scope current at that moment: read in the scope the PC left,
// `(u16)x` is a call of an unknown function. Every caller that reads a text
// it will evaluate at an address reads it here, the scope made current
// first, through its own table of the core's functions.
#pragma once

#include <cstdint>

namespace qel::core::expr {

// True when the text was read; the chain, even a partial one, is the
// caller's to delete either way.
template <class CoreTable, class Chain>
bool parseInScope(const CoreTable& core, const char* text, std::uint32_t scope, Chain** chain) {
    if (core.CEXP_Set_Scope) core.CEXP_Set_Scope(scope);
    return core.CEXP_Get_Symbol_Node && core.CEXP_Get_Symbol_Node(text, chain) == 1;
}

}  // namespace qel::core::expr
