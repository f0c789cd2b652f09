// Binary + - * / % with pointer arithmetic, and unary minus.
#include <limits>

#include "core/debuginfo/cv_type.h"
#include "core/debuginfo/type_kind.h"
#include "core/expr/node_kinds.h"
#include "core/expr/operand_reads.h"
#include "core/expr/operators.h"
#include "core/expr/temporary_types.h"
#include "core/expr/type_walk.h"

namespace qel::core::expr {
namespace {

// An operand reduced to 32 bits. With pointer set, value is an address and the other operand of a
// sum is scaled by the element size.
struct Fetched {
    std::uint32_t value = 0;
    bool pointer = false;
};

// Gives the number an operand takes into binary arithmetic, or throws. An array yields its own
// address without a read of the target, while a pointer object yields the address it holds. Among
// address objects just pointers, arrays and enumerations pass; other types are refused with
// kNoType.
Fetched fetch(EvalContext& context, const EvalOperand& op) {
    switch (op.kind) {
    case operand::kAddressObject: {
        if (!op.type) throw Refusal{err::kNoType};
        const CVType* t = types::unqualified(op.type);
        if (types::isPointer(t->GetKind())) return {pointerValue(context.target, op), true};
        if (t->GetKind() == TypeKind::kArray) return {op.address, true};
        if (t->GetKind() == TypeKind::kEnumeration) return {op.value, false};
        throw Refusal{err::kNoType};
    }
    case operand::kValue:
    case operand::kBitField:
        // A value without a type passes as a plain integer; the float check needs a type to look
        // at.
        if (op.type && types::refusesArithmetic(types::unqualified(op.type)->GetKind()))
            throw Refusal{err::kFloatOperation};
        return {op.value, false};
    case operand::kAddressValue: return {op.address, true};
    case operand::kRegisterObject: {
        if (!op.type) throw Refusal{err::kNoType};
        const CVType* t = types::unqualified(op.type);
        if (types::isPointer(t->GetKind())) return {op.address, true};
        if (types::isAggregate(t->GetKind())) throw Refusal{err::kNoType};
        return {op.value, false};
    }
    default: throw Refusal{err::kIllegal};
    }
}

// Bytes that one step of pointer arithmetic covers. An address value is typed by the thing it
// addresses, so that type's own size counts; for the other kinds the step comes from the type
// referred to.
std::uint32_t elementSize(const EvalOperand& op) {
    if (!op.type) throw Refusal{err::kNoType};
    if (op.kind == operand::kAddressValue) return types::unqualified(op.type)->GetSize();
    return types::elementStep(types::referenced(types::unqualified(op.type)));
}

// Orders integer types for the choice of result type: a wider kind outranks a narrower one, and
// within a kind unsigned sits one above signed. Unsigned char (2) thus loses to signed short (5),
// which loses to unsigned short (6). Types outside the list get 0 and lose to each listed one.
int rank(const CVType* t) {
    const bool sign = t->IsSigned();
    switch (t->GetKind()) {
    case TypeKind::kChar: return sign ? 1 : 2;
    case TypeKind::kWchar: return sign ? 3 : 4;
    case TypeKind::kShort: return sign ? 5 : 6;
    case TypeKind::kInt:
    case TypeKind::kEnumeration: return sign ? 7 : 8;
    case TypeKind::kLong: return sign ? 9 : 10;
    case TypeKind::kLongLong: return sign ? 11 : 12;
    default: return 0;
    }
}

bool aggregateOrFunction(const CVType* t) {
    return types::isAggregate(t->GetKind()) || t->GetKind() == TypeKind::kFunction;
}

// True when the right operand's type is the result's.
bool rightTypeWins(const EvalOperand& left, const EvalOperand& right) {
    if (!left.type || !right.type) return !left.type && right.type;
    const CVType* l = types::unqualified(left.type);
    const CVType* r = types::unqualified(right.type);
    // The left side is tested first, so with an aggregate or function on both sides the right type
    // is taken. Equal ranks further down keep the left type.
    if (aggregateOrFunction(l)) return true;
    if (aggregateOrFunction(r)) return false;
    return rank(r) > rank(l);
}

// One unsigned operand makes the whole division unsigned; an operand without a type counts as
// signed. The bits 0xFFFFFFF9 divided by 2 give -3 when signed and 0x7FFFFFFC when unsigned.
bool unsignedOperation(const EvalOperand& left, const EvalOperand& right) {
    auto isUnsigned = [](const EvalOperand& op) {
        return op.type && !types::unqualified(op.type)->IsSigned();
    };
    return isUnsigned(left) || isUnsigned(right);
}

std::uint32_t divide(std::uint32_t l, std::uint32_t r, bool remainder, bool isUnsigned) {
    if (r == 0) throw Refusal{err::kDivideByZero};
    if (isUnsigned) return remainder ? l % r : l / r;
    // Signed division truncates toward zero, so -7 and 2 give quotient -3 and remainder -1. The
    // minimum divided by -1 must be caught before the C++ operators see it, since that is
    // undefined for them.
    const auto sl = static_cast<std::int32_t>(l);
    const auto sr = static_cast<std::int32_t>(r);
    // The one quotient that does not fit wraps, as 32-bit hardware gives it.
    if (sl == std::numeric_limits<std::int32_t>::min() && sr == -1) return remainder ? 0 : l;
    return static_cast<std::uint32_t>(remainder ? sl % sr : sl / sr);
}

}  // namespace

// Replaces the top two stack entries by their result. The right operand was pushed last and so is
// popped first. Both are fetched before the operator is looked at, so a refused operand is
// reported ahead of a bad pointer combination; after a throw the two entries are gone from the
// stack.
void evalArithmetic(EvalContext& context, std::int32_t op) {
    EvalOperand right = context.stack.pop();
    EvalOperand left = context.stack.pop();
    const Fetched l = fetch(context, left);
    const Fetched r = fetch(context, right);
    std::uint32_t result = 0;
    switch (op) {
    case node::kAdd:
        if (l.pointer && r.pointer) throw Refusal{err::kTwoPointers};
        // The integer side is scaled, whichever side it is on: 0x1000 plus 3 with 4-byte elements
        // gives 0x100C. Unsigned wrap handles negative counts: 0xFFFFFFFF times 4 is 0xFFFFFFFC,
        // and adding it to 0x1000 gives 0xFFC.
        result = l.pointer   ? l.value + r.value * elementSize(left)
                 : r.pointer ? r.value + l.value * elementSize(right)
                             : l.value + r.value;
        break;
    case node::kSubtract:
        if (l.pointer && r.pointer) throw Refusal{err::kTwoPointers};
        if (r.pointer) throw Refusal{err::kIntegerMinusPointer};
        result = l.pointer ? l.value - r.value * elementSize(left) : l.value - r.value;
        break;
    case node::kMultiply:
        if (l.pointer || r.pointer) throw Refusal{err::kPointerOperand};
        result = l.value * r.value;
        break;
    // Takes every operator other than the three above: kRemainder asks for the remainder, anything
    // else for the quotient.
    default:
        if (l.pointer || r.pointer) throw Refusal{err::kPointerOperand};
        result = divide(l.value, r.value, op == node::kRemainder, unsignedOperation(left, right));
        break;
    }
    // Just addition and subtraction get here with a pointer. The pointer operand itself is reused
    // as the result, so it keeps its type, but not its name, since it no longer denotes that
    // variable.
    if (l.pointer || r.pointer) {
        EvalOperand& p = l.pointer ? left : right;
        p.name.clear();
        if (p.kind != operand::kAddressValue) {
            // An array in arithmetic stands for its first element's address,
            // so what comes out points at an element, as in C.
            if (const CVType* t = types::unqualified(p.type); t->GetKind() == TypeKind::kArray)
                p.type = makePointerToNamedType(types::referenced(t), 1,
                                                context.target.pointerSize());
            p.kind = operand::kAddressObject;
        }
        // A near pointer keeps 16 bits, so its offset wraps within 64 KB: 0xFFFE plus 4 gives
        // 0x0002.
        p.address = types::isNearPointer(p.type ? types::unqualified(p.type) : nullptr)
                        ? (result & 0xFFFFu)
                        : result;
        p.computed = true;
        p.inMemory = false;
        context.stack.push(std::move(p));
        return;
    }
    // The operand whose type wins is reused to carry the result, so the fields not set here stay
    // as that operand had them.
    EvalOperand& chosen = rightTypeWins(left, right) ? right : left;
    chosen.name.clear();
    chosen.kind = operand::kValue;
    chosen.value = result;
    chosen.inMemory = false;
    context.stack.push(std::move(chosen));
}

// Negates the top of the stack in place and keeps its type. Unlike fetch, it reads a scalar from
// target memory itself when the operand is still an address object.
void evalNegate(EvalContext& context) {
    EvalOperand x = context.stack.pop();
    switch (x.kind) {
    case operand::kValue:
    case operand::kBitField:
        if (x.type && types::refusesArithmetic(types::unqualified(x.type)->GetKind()))
            throw Refusal{err::kFloatOperation};
        // Negation modulo 2^32, defined for every bit pattern: 5 becomes 0xFFFFFFFB, and
        // 0x80000000 stays as it is.
        x.value = 0u - x.value;
        break;
    case operand::kFloatConstant: x.constant = -x.constant; break;
    case operand::kAddressObject: {
        if (!x.type) throw Refusal{err::kNoType};
        const CVType* t = types::unqualified(x.type);
        if (types::refusesArithmetic(t->GetKind())) throw Refusal{err::kFloatOperation};
        if (types::isAggregate(t->GetKind()) || types::isPointer(t->GetKind()))
            throw Refusal{err::kNotValue};
        x.value = 0u - readScalar(context.target, t, x.address);
        x.kind = operand::kValue;
        break;
    }
    default: throw Refusal{err::kCannotNegate};
    }
    x.inMemory = false;
    context.stack.push(std::move(x));
}

}  // namespace qel::core::expr
