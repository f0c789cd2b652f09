/*
 * Turns a list of location steps into a register number or a 32-bit value, and keeps the frame
 * base that frame-relative steps add to. Choosing a scope by address records that address, then
 * sets the frame base; later evaluations use both through one shared state. The frame base may
 * itself come from a location list, so the two halves call each other. A step that cannot be
 * carried out ends the evaluation with no result.
 */
#include "core/cppdb/location_evaluator.h"

#include <array>
#include <cstddef>

#include "core/api/cppdb.h"
#include "core/cppdb/location_codes.h"

namespace qel::core::cppdb {
namespace {

// The sign flag changes only what kAbs and kDiv do; the value is always kept as raw 32 bits.
struct Entry {
    bool isSigned = false;
    std::uint32_t value = 0;
};

// 256 entries, the first of them the bottom entry {unsigned, 0}, so that a
// list that pushes nothing yields 0. Steps may only take what was pushed.
class EvaluationStack {
public:
    bool push(bool isSigned, std::uint32_t value) {
        // The bottom entry takes one slot, so 255 pushes fit and the next one fails.
        if (depth_ == entries_.size()) return false;
        entries_[depth_++] = Entry{isSigned, value};
        return true;
    }
    // Leaves the bottom entry out of the count: after one push depth_ is 2, so pushed(1) holds and
    // pushed(2) does not. pop() has no check of its own, so steps must ask here first.
    bool pushed(std::size_t n) const { return depth_ - 1 >= n; }
    Entry pop() { return entries_[--depth_]; }
    Entry top() const { return entries_[depth_ - 1]; }

private:
    std::array<Entry, 256> entries_{};
    std::size_t depth_ = 1;
};

std::int32_t asSigned(std::uint32_t v) { return static_cast<std::int32_t>(v); }

class Machine {
public:
    Machine(LocationTarget& target, std::uint32_t frameBase)
        : target_(target), frameBase_(frameBase) {}

    bool step(const CVLocation& s) {
        const std::uint32_t code = s.GetOp();
        const std::uint32_t a1 = s.GetOperand1();
        const std::uint32_t a2 = s.GetOperand2();
        if (code >= op::kLit0 && code <= op::kLit31) return push(code - op::kLit0);
        if (code >= op::kReg0 && code <= op::kReg31)
            return push(target_.debugRegister(code - op::kReg0));
        // The sum wraps at 32 bits, which is how negative offsets work: code 0x73 with operand
        // 0xFFFFFFFC gives register 3 less 4.
        if (code >= op::kBreg0 && code <= op::kBreg31)
            return push(target_.debugRegister(code - op::kBreg0) + a1);
        switch (code) {
            case op::kAddr:
            case op::kConst1u: case op::kConst2u: case op::kConst4u: case op::kConstu:
            case op::kConst8u: case op::kConst8s:
                return push(a1);
            // Only these push a signed entry. Unary and binary results go back unsigned, so the
            // flag is lost after any arithmetic step.
            case op::kConst1s: case op::kConst2s: case op::kConst4s: case op::kConsts:
                return stack_.push(true, a1);
            case op::kDeref:
                return unary([&](Entry x) { return target_.memoryValue(x.value, target_.addressSize()); });
            case op::kDerefSize:
                return unary([&](Entry x) { return target_.memoryValue(x.value, a1); });
            case op::kAbs: {
                if (!stack_.pushed(1)) return false;
                Entry x = stack_.pop();
                // An unsigned entry passes unchanged, while a signed 0xFFFFFFFE becomes 2.
                // Negating in unsigned arithmetic keeps 0x80000000 free of signed overflow.
                if (x.isSigned) {
                    x.isSigned = false;
                    x.value = asSigned(x.value) < 0 ? 0u - x.value : x.value;
                }
                return stack_.push(x.isSigned, x.value);
            }
            case op::kNeg: return unary([](Entry x) { return 0u - x.value; });
            case op::kNot: return unary([](Entry x) { return ~x.value; });
            case op::kPlusUconst: return unary([&](Entry x) { return x.value + a1; });
            case op::kAnd: return binary([](Entry a, Entry b) { return a.value & b.value; });
            case op::kOr: return binary([](Entry a, Entry b) { return a.value | b.value; });
            case op::kXor: return binary([](Entry a, Entry b) { return a.value ^ b.value; });
            case op::kPlus: return binary([](Entry a, Entry b) { return a.value + b.value; });
            case op::kMinus: return binary([](Entry a, Entry b) { return a.value - b.value; });
            case op::kMul: return binary([](Entry a, Entry b) { return a.value * b.value; });
            // Counts are taken modulo 32, since C++ leaves a shift by 32 or more undefined; a
            // count of 33 shifts by 1.
            case op::kShl: return binary([](Entry a, Entry b) { return a.value << (b.value % 32); });
            case op::kShr: return binary([](Entry a, Entry b) { return a.value >> (b.value % 32); });
            case op::kShra:
                return binary([](Entry a, Entry b) {
                    const std::uint32_t n = b.value % 32;
                    // Fills the vacated high bits with the sign: 0x80000000 shifted by 4 gives
                    // 0x08000000, the fill is 0xF0000000, and together they make 0xF8000000.
                    const std::uint32_t fill = (a.value & 0x80000000u) && n ? ~(~0u >> n) : 0;
                    return (a.value >> n) | fill;
                });
            case op::kDiv: return divide(false);
            case op::kMod: return divide(true);
            case op::kRegx: return push(target_.debugRegister(mapExtendedRegister(a1)));
            case op::kBregx: return push(target_.debugRegister(mapExtendedRegister(a1)) + a2);
            case op::kFbreg: return push(frameBase_ + a1);
            case op::kNop: return true;
            default: return false;
        }
    }

    // Takes the top entry whatever lies below it; with nothing pushed that is the bottom entry, 0.
    std::uint32_t result() { return stack_.pop().value; }

private:
    bool push(std::uint32_t value) { return stack_.push(false, value); }

    template <class F>
    bool unary(F f) {
        if (!stack_.pushed(1)) return false;
        return push(f(stack_.pop()));
    }

    template <class F>
    bool binary(F f) {
        if (!stack_.pushed(2)) return false;
        // The top entry is the right-hand operand: pushing 7, then 2, then kMinus gives 5.
        const Entry b = stack_.pop();
        const Entry a = stack_.pop();
        return push(f(a, b));
    }

    bool divide(bool remainder) {
        // The divisor is looked at before anything is popped; a zero one fails the step.
        if (!stack_.pushed(2) || stack_.top().value == 0) return false;
        const Entry b = stack_.pop();
        const Entry a = stack_.pop();
        if (remainder) return push(a.value % b.value);
        // Signed division needs both flags: signed -8 by signed 2 gives -4, but by an unsigned 2
        // it gives 0x7FFFFFFC. The remainder above is always unsigned.
        if (a.isSigned && b.isSigned) {
            // The one quotient that does not fit wraps, as the hardware's does.
            if (a.value == 0x80000000u && asSigned(b.value) == -1) return push(a.value);
            return push(static_cast<std::uint32_t>(asSigned(a.value) / asSigned(b.value)));
        }
        return push(a.value / b.value);
    }

    LocationTarget& target_;
    std::uint32_t frameBase_;
    EvaluationStack stack_;
};

bool isRegisterStep(std::uint32_t code) {
    return (code >= op::kReg0 && code <= op::kReg31) || code == op::kRegx;
}

// The innermost frame's base: from the scope's frame-base list where the
// tools record one, else the frame-base register of the selected bank.
void computeFrameBase(std::uint32_t& value, LocationTarget& target) {
    if (RefDebugInfo::GetCrossType() == kCrossWithFrameBaseList &&
        RefDebugInfo::GetFormatType() == kFormatDwarf2) {
        const CVLocationList* steps = RefDebugInfo::GetCurrentFrameBase();
        // Without a list, or when it cannot be evaluated, value stays as the caller passed it.
        if (!steps) return;
        const auto result = evaluateLocation(steps, target, frameBaseState().current);
        if (!result) return;
        // A lone register step gives a register number, so the base is what that register holds.
        value = result->isRegister ? target.debugRegister(result->value) : result->value;
        return;
    }
    const bool bank1 = (target.targetRegister(kRegFlg) & kFlgBankSelect) != 0;
    value = target.targetRegister(bank1 ? kRegFb1 : kRegFb0);
}

}  // namespace

std::optional<LocationResult> evaluateLocation(const CVLocationList* steps,
                                               LocationTarget& target,
                                               std::uint32_t frameBase) {
    if (!steps) return std::nullopt;
    const CVLocation* const* first = steps->data();
    const CVLocation* const* last = first + steps->size();
    // A list opening with a range step is a row of parts, each a range step followed by its own
    // expression. A range includes its low end and not its high end: 0x100 to 0x200 holds 0x1FF
    // but not 0x200.
    if (first != last && *first && (*first)->GetOp() == kLocationRange) {
        // The part whose range holds the address of the scope being looked
        // at; in none of them the variable has no place there.
        const std::uint32_t pc = frameBaseState().scopeAddress;
        const CVLocation* const* part = first;
        while (part != last && !(*part && (*part)->GetOp() == kLocationRange && (*part)->GetOperand1() <= pc &&
                                 pc < (*part)->GetOperand2()))
            ++part;
        if (part == last) return std::nullopt;
        // Steps past the range step itself, then on to the next one or the end, so that first and
        // last enclose just this part's expression.
        first = ++part;
        while (part != last && !(*part && (*part)->GetOp() == kLocationRange)) ++part;
        last = part;
    }
    // A register step standing alone says where the variable lives, so its number is returned:
    // kReg0 + 3 alone gives 3 with isRegister set. In a longer expression the same step pushes the
    // register's contents.
    if (last - first == 1 && *first && isRegisterStep((*first)->GetOp())) {
        const CVLocation& s = **first;
        const std::uint32_t reg =
            s.GetOp() == op::kRegx ? mapExtendedRegister(s.GetOperand1()) : s.GetOp() - op::kReg0;
        return LocationResult{reg, true};
    }
    // A range's empty expression says no more than an empty list does.
    if (first == last && !steps->empty()) return std::nullopt;
    Machine machine(target, frameBase);
    for (; first != last; ++first)
        if (!*first || !machine.step(**first)) return std::nullopt;
    return LocationResult{machine.result(), false};
}

FrameBaseState& frameBaseState() {
    static FrameBaseState state;
    return state;
}

void SetLocationScope() {
    LocationTarget& target = locationTarget();
    FrameBaseState& fb = frameBaseState();
    const std::optional<SelectedFrame> frame = target.selectedFrame();
    if (!frame) {
        // The saved base goes in first because computeFrameBase may leave its argument untouched;
        // the outcome is then saved again for the next call.
        fb.current = fb.saved;
        computeFrameBase(fb.current, target);
        fb.saved = fb.current;
        return;
    }
    fb.saved = fb.current;
    std::uint32_t adjustment = 0;
    // Evaluated while fb.current still holds the previous base, which a frame-relative step in the
    // list would add to. If the variable is not found or its list fails, the adjustment stays 0.
    if (RefDebugInfo::GetFormatType() == kFormatWithSpAdjust) {
        if (const CVVariable* v = RefDebugInfo::Name2Vari(kSpAdjustName, kScopeLocal))
            if (auto r = evaluateLocation(v->GetLocation(), target, fb.current)) adjustment = r->value;
    }
    fb.current = frame->frameAddress + adjustment;
}

bool selectEvaluationScope(std::uint32_t address) {
    if (!RefDebugInfo::SetCurrentScope(address)) return false;
    // Must be set before SetLocationScope, whose frame-base list may be split into ranges and
    // picks its part by this address. When no scope is found, the state keeps its earlier values.
    frameBaseState().scopeAddress = address;
    SetLocationScope();
    return true;
}

}  // namespace qel::core::cppdb
