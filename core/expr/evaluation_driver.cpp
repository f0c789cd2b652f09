/*
 * Evaluates a parsed chain in one pass from front to back, with operands ahead of the operators
 * that use them. The walk pushes operands on a stack, resolving names as it goes, and hands each
 * operator to evalOperator, which works on that same stack. The entry left on top is then turned
 * into the process-wide answer record. Refusals and target failures travel as exceptions to
 * evaluateChain, which turns them into a null result with the current error set. The scope has to
 * be selected before the walk, because names are resolved during it.
 */
#include "core/expr/evaluation_driver.h"

#include <algorithm>
#include <cstring>

#include "core/api/cppdb.h"
#include "core/api/evt.h"
#include "core/cppdb/location_evaluator.h"
#include "core/debuginfo/type_kind.h"
#include "core/expr/eval_context.h"
#include "core/expr/name_resolver.h"
#include "core/expr/node_kinds.h"
#include "core/expr/operators.h"
#include "core/expr/type_walk.h"
#include "core/target/error_state.h"

namespace qel::core::expr {
namespace {

// Longest chain walked; no text the parser accepts comes near it.
constexpr std::size_t kMostNodes = 1u << 20;

// Event delivery stays off while the walk reads and writes the target, and
// comes back on however the walk ends.
class EventsHeld {
public:
    EventsHeld() { EVT_RequestMode(0); }
    ~EventsHeld() { EVT_RequestMode(1); }
    // Copying is ruled out because the first copy to be destroyed would switch event delivery back
    // on in the middle of a walk.
    EventsHeld(const EventsHeld&) = delete;
    EventsHeld& operator=(const EventsHeld&) = delete;
};

// Makes a fresh operand from a node, taking text, floating bits or a plain number depending on the
// kind. A null text becomes an empty name.
EvalOperand pushed(const Symbol_Node_tag& n) {
    EvalOperand op;
    op.kind = n.kind;
    if (node::holdsText(n.kind)) {
        op.name = n.text ? n.text : "";
    } else if (n.kind == node::kFloating) {
        // The node keeps a double as two 32-bit halves, which are joined and copied bit for bit. A
        // high half of 0x3FF00000 with a low half of 0 gives 1.0.
        const std::uint64_t bits = (static_cast<std::uint64_t>(n.value_high) << 32) | n.value;
        std::memcpy(&op.constant, &bits, sizeof bits);
    } else {
        op.nodeValue = n.value;
    }
    // An integer constant is already a finished value, so value is filled as well; for other kinds
    // it stays 0 until something is resolved or read.
    if (n.kind == node::kInteger) op.value = n.value;
    return op;
}

bool isMemberAccess(const Symbol_Node_tag* n) {
    return n && (n->kind == node::kDot || n->kind == node::kArrow);
}

bool pushedAsIs(std::int32_t kind) {
    return kind == node::kInteger || kind == node::kFloating || kind == node::kSigned ||
           kind == node::kUnsigned || kind == node::kNamedType || kind == node::kTypeName ||
           kind == node::kNamedTypeDepth || kind == node::kString;
}

void walk(EvalContext& context, const Symbol_Node_tag* chain, int mode) {
    std::size_t count = 0;
    for (const Symbol_Node_tag* n = chain; n; n = n->next) {
        // The count also covers nodes passed over by the inner search below, so a chain that links
        // back to itself ends with 6404 instead of looping forever.
        if (++count > kMostNodes) throw Refusal{err::kIllegal};
        if (n->kind == node::kParameterBracket || n->kind == node::kOperatorBracket) {
            const Symbol_Node_tag* closing = n;
            // A bracket node opens a function or operator designator. Everything up to its closing
            // node is resolved as one operand, and the walk then resumes behind the closing node.
            while (closing && closing->kind != node::kFunctionDesignator &&
                   closing->kind != node::kOperatorDesignator) {
                closing = closing->next;
                if (++count > kMostNodes) throw Refusal{err::kIllegal};
            }
            if (!closing) throw Refusal{err::kSymbolNotFound};
            context.stack.push(resolveDesignator(n, closing));
            n = closing;
            continue;
        }
        if (pushedAsIs(n->kind)) {
            context.stack.push(pushed(*n));
            continue;
        }
        if (n->kind == node::kIdentifier) {
            // A qualified name is an identifier followed by its scope node. The identifier is
            // skipped here and picked up through previous when the scope node is reached,
            // otherwise it would be pushed twice.
            if (n->next && n->next->kind == node::kScope) continue;
            EvalOperand op = pushed(*n);
            // A name directly before a dot or arrow names a member, as m does in the chain s, m,
            // dot. It is pushed unresolved, since looking it up as an ordinary name could find an
            // unrelated variable.
            if (!isMemberAccess(n->next)) resolveName(context, op, mode, nullptr);
            context.stack.push(std::move(op));
            continue;
        }
        if (n->kind == node::kScope) {
            if (!n->previous || n->previous->kind != node::kIdentifier)
                throw Refusal{err::kIllegal};
            EvalOperand op = pushed(*n->previous);
            const std::string scope = n->text ? n->text : "";
            // Before a member operator the qualifier is only stored with the operand; otherwise it
            // limits the name look-up right away.
            if (isMemberAccess(n->next))
                op.scopeName = scope;
            else
                resolveName(context, op, mode, &scope);
            context.stack.push(std::move(op));
            continue;
        }
        // Every remaining kind goes on the stack as well, because evalOperator receives only the
        // context and has to find there what it should do.
        context.stack.push(pushed(*n));
        // A base type just before the sizeof of a basic type is its operand.
        if (n->next && n->next->kind == node::kSizeofBasicType) continue;
        evalOperator(context);
    }
}

std::uint32_t lowBytes(std::uint32_t value, std::uint32_t bytes) {
    // Shifting a 32-bit number by 32 is undefined, so widths of four bytes and more return early.
    // Two bytes give the mask 0xFFFF.
    return bytes >= 4 ? value : value & ((1u << (8 * bytes)) - 1);
}

// Fills a record from the top operand, its kind deciding which fields count. Kind 0 means there is
// nothing to show, and an evaluation can succeed with it, so callers must look at kind as well as
// at the pointer.
void buildAnswer(ANSWER_tag& a, const EvalOperand& top, TargetAccess& target) {
    a.kind = 0;
    a.address = 0;
    a.value = 0;
    a.value_high = 0;
    a.variable = nullptr;
    a.type = nullptr;
    a.function = nullptr;
    a.member = nullptr;
    const CVType* t = top.type ? types::unqualified(top.type) : nullptr;
    const std::uint32_t kind = t ? t->GetKind() : TypeKind::kOther;
    auto valueByType = [&](std::int32_t answerKind) {
        a.kind = answerKind;
        if (!t) {
            a.value = top.value;
        } else if (types::isAggregate(kind)) {
            // An aggregate has no single value to report, so the kind chosen just above is taken
            // back.
            a.kind = 0;
        } else if (types::isEightByte(kind)) {
            a.value = top.doubleLow;
            a.value_high = top.doubleHigh;
        } else {
            a.value = storedAtWidth(kind, t->GetSize(), top.value);
        }
    };
    switch (top.kind) {
    case operand::kFunction:
        a.kind = 2;
        a.address = top.address;
        break;
    case operand::kAddressValue:
        a.kind = 4;
        a.address = types::isNearPointer(t) ? (top.address & 0xFFFFu) : top.address;
        break;
    case operand::kRegisterObject:
        if (t && types::isPointer(kind)) {
            a.kind = 6;
            a.address = types::isNearPointer(t) ? TargetAccess::widenNear(top.address)
                                                : top.address;
        } else {
            valueByType(5);
        }
        break;
    case operand::kAddressObject:
        a.kind = 2;
        a.address = top.address;
        // For a pointer object the answer is where it points, so its content is read from the
        // target, which can throw. A computed operand already holds the pointer value, and reading
        // again would follow it one step too far.
        if (t && types::isPointer(kind) && !top.computed) {
            a.address = target.readPointer(top.address);
            if (types::isNearPointer(t)) a.address = TargetAccess::widenNear(a.address);
        }
        break;
    case operand::kValue: valueByType(1); break;
    case operand::kBitField:
        a.kind = 3;
        a.value = top.value;
        break;
    default: break;
    }
    if (a.kind != 0) {
        a.variable = top.variable;
        a.type = t;
        a.function = top.function;
        a.member = top.member;
    }
    a.is_reference = top.isReference ? 1 : 0;
    a.in_memory = top.inMemory ? 1 : 0;
}

}  // namespace

// Cuts a value to what the type can store. A two-byte short turns 0x12345678 into 0x5678, while a
// bool turns 0x100 into 1 because it is tested as a whole before anything is cut. A size of 0
// falls back to one byte for char and two for the integer and enumeration kinds. Kinds not listed
// pass unchanged.
std::uint32_t storedAtWidth(std::uint32_t kind, std::uint32_t size, std::uint32_t value) {
    switch (kind) {
    case TypeKind::kBool: return value != 0 ? 1 : 0;
    case TypeKind::kChar: return lowBytes(value, size ? size : 1);
    case TypeKind::kInt:
    case TypeKind::kShort:
    case TypeKind::kWchar: return lowBytes(value, size ? size : 2);
    case TypeKind::kEnumeration: return lowBytes(value, size ? size : 2);
    default: return value;
    }
}

ANSWER_tag* evaluateChain(const Symbol_Node_tag* chain, int mode, std::uint32_t scopeAddress) {
    ExpressionEvaluator& state = expressionEvaluator();
    if (!GetCppDB() || RefDebugInfo::IsEmpty()) {
        errorState().raise(err::kNoSymbol);
        return nullptr;
    }
    state.assigned = false;
    cppdb::selectEvaluationScope(scopeAddress);
    EvalStack stack;
    TargetAccess target(evaluatorTarget(), state.ramMonitor);
    EvalContext context{stack, target, state};
    try {
        {
            // The inner block ends the hold right after the walk, so the result is built with
            // event delivery on again.
            EventsHeld held;
            walk(context, chain, mode);
        }
        if (const EvalOperand* top = stack.top()) {
            // Built aside, so a failed read leaves the last record as it was.
            ANSWER_tag built{};
            buildAnswer(built, *top, target);
            state.answer = built;
            return &state.answer;
        }
    } catch (const Refusal& refusal) {
        // The number is only stored here; control then drops out of the try block to the shared
        // raise below. The target failure returns directly instead, so that its error is not
        // overwritten.
        state.errorNumber = refusal.number;
    } catch (const TargetFailure&) {
        return nullptr;  // target control's error is the current one
    }
    // A walk that failed without a number of its own, or left nothing.
    const std::uint32_t number = state.errorNumber;
    // 6400 and 0 do not describe a failure, so 6404 is reported in their place.
    errorState().raise(number == err::kNone || number == 0 ? err::kIllegal : number);
    return nullptr;
}

}  // namespace qel::core::expr
