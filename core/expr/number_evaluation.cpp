/*
 * Evaluates an expression text to one 32-bit number. evaluateNumber settles on a code address as
 * scope, parses the text there, has the chain evaluated in the same scope and then reads the
 * answer by its kind: some kinds yield their address, others their value after extendedValue has
 * widened it by type. Failures leave through the shared error state and a false result.
 */
#include "core/expr/number_evaluation.h"

#include <algorithm>
#include <memory>

#include "core/api/cppdb.h"
#include "core/api/in1.h"
#include "core/cppdb/location_evaluator.h"
#include "core/debuginfo/cv_type.h"
#include "core/debuginfo/type_kind.h"
#include "core/expr/eval_errors.h"
#include "core/expr/evaluation_driver.h"
#include "core/expr/expression_evaluator.h"
#include "core/expr/expression_parsing.h"
#include "core/expr/symbol_chain.h"
#include "core/expr/type_walk.h"
#include "core/target/error_state.h"

namespace qel::core::expr {
namespace {

// Keeps the low bits of value and, with sign, copies the top kept bit upwards: 0x80 at 8 bits
// becomes 0xFFFFFF80, and stays 0x80 without sign. Widths from 32 up return first, because
// shifting a 32-bit number by 32 is undefined; bits must be at least 1.
std::uint32_t extendSign(std::uint32_t value, std::uint32_t bits, bool sign) {
    if (bits >= 32) return value;
    value &= (1u << bits) - 1;
    if (sign && (value & (1u << (bits - 1)))) value |= ~0u << bits;
    return value;
}

}  // namespace

std::optional<std::uint32_t> extendedValue(ANSWER_tag& answer) {
    if (!answer.type) return answer.value;
    const CVType* t = types::unqualified(answer.type);
    answer.type = t;
    const CVType* inner = types::chainEnd(t);
    // The lower bound keeps a type of size 0 from reaching extendSign with no bits; the upper one
    // passes wider types through unchanged.
    const std::uint32_t bits = std::clamp<std::uint32_t>(inner->GetSize() * 8, 8, 32);
    switch (inner->GetKind()) {
    case TypeKind::kChar:
    case TypeKind::kInt:
    case TypeKind::kShort: return extendSign(answer.value, bits, inner->IsSigned());
    case TypeKind::kLong: return answer.value;
    case TypeKind::kBool: return extendSign(answer.value, 8, false);
    case TypeKind::kWchar: return extendSign(answer.value, bits, false);
    case TypeKind::kEnumeration: return extendSign(answer.value, bits, true);
    default: return std::nullopt;
    }
}

bool evaluateNumber(const char* text, std::uint32_t& value) {
    ExpressionEvaluator& state = expressionEvaluator();
    std::uint32_t scope = state.frame.codeAddress;
    // Without a valid frame the PC serves as scope, and nothing is parsed when it cannot be had.
    if (!state.frame.valid && IN1_Get_PC(&scope) != 1) return false;
    // Whether a name is a typedef is decided as the text is read, in the
    // scope current then: that must already be the one evaluated in.
    if (GetCppDB() && !RefDebugInfo::IsEmpty()) cppdb::selectEvaluationScope(scope);
    Symbol_Node_tag* parsed = nullptr;
    if (!parseExpression(text, &parsed)) return false;
    const OwnedChain chain(parsed);
    ANSWER_tag* answer = evaluateChain(chain.get(), 0, scope);
    if (!answer) return false;
    if (state.assigned) {
        errorState().raise(err::kAssigned);
        return true;
    }
    switch (answer->kind) {
    case 2:
    case 4:
    case 6: value = answer->address; return true;
    case 1:
    case 5:
        try {
            // With no number for the type, value keeps what the caller put there and the result is
            // still true.
            if (const std::optional<std::uint32_t> v = extendedValue(*answer)) value = *v;
        } catch (const Refusal& refusal) {
            errorState().raise(refusal.number);
            return false;
        }
        return true;
    case 3: errorState().raise(err::kBitFieldValue); return false;
    default: errorState().raise(err::kNoSymbol); return false;
    }
}

}  // namespace qel::core::expr
