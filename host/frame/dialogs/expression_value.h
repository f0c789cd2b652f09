// Evaluates what the user typed as an expression of the core's expression
// front end, bound by name when it is used. Without that entry point a
// plain number in the radix stands in.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qel::host {

// The value, or nothing with the core's current error set (a text that is
// no number at all, where the stand-in evaluates, sets error 2600).
std::optional<std::uint32_t> evaluateExpression(const std::string& text, int radix);

// Replaces the evaluator for tests; null restores the core's.
void setExpressionEvaluator(std::function<std::optional<std::uint32_t>(const std::string&, int)> evaluate);

}  // namespace qel::host
