// One node of a parsed expression in postfix order, before it becomes a
// node of the caller's chain.
#pragma once

#include <cstdint>
#include <string>

namespace qel::core::expr {

struct ParsedNode {
    std::int32_t kind = 0;
    std::uint32_t value = 0;
    std::uint32_t valueHigh = 0;
    std::string text;  // identifiers, type names, scopes and strings
};

}  // namespace qel::core::expr
