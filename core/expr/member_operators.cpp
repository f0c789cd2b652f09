// Member access . and -> and the member-pointer operators .* and ->*.
#include "core/api/cppdb.h"
#include "core/debuginfo/type_kind.h"
#include "core/expr/member_lookup.h"
#include "core/expr/operand_reads.h"
#include "core/expr/operators.h"
#include "core/expr/type_walk.h"

namespace qel::core::expr {
namespace {

// What both operator families need from the left side: the class to search and the address where
// its object starts.
struct ClassObject {
    const CVType* owner = nullptr;
    std::uint32_t base = 0;
};

// The class a left operand designates and where the object starts, for the
// operators that reach it through a pointer or an address value.
ClassObject throughPointer(EvalContext& context, const EvalOperand& left) {
    // Kinds are checked before the type, so an unsuitable operand is reported as such even when it
    // has no type either.
    if (left.kind != operand::kAddressObject && left.kind != operand::kAddressValue &&
        left.kind != operand::kRegisterObject)
        throw Refusal{err::kBadLeftOperand};
    if (!left.type) throw Refusal{err::kNoType};
    // An address value already is the start of the object, so nothing is loaded from the target.
    if (left.kind == operand::kAddressValue) {
        const CVType* owner = types::chainEnd(left.type);
        if (!types::isClass(owner->GetKind())) throw Refusal{err::kNotStructureAddress};
        return {owner, left.address};
    }
    const CVType* t = types::unqualified(left.type);
    if (!types::isPointer(t->GetKind())) throw Refusal{err::kNotPointer};
    const CVType* owner = types::chainEnd(t);
    if (!types::isClass(owner->GetKind())) throw Refusal{err::kNotStructure};
    // Here the operand is a pointer object, and the object starts where the pointer points.
    std::uint32_t base = pointerValue(context.target, left);
    // A near pointer taken from memory must be widened to a full address. A computed one is left
    // alone, as takeValue has already widened it.
    if (left.kind != operand::kRegisterObject && !left.computed && types::isNearPointer(t))
        base = TargetAccess::widenNear(base);
    return {owner, base};
}

// For the operators without an arrow the operand's address is itself the start of the object; the
// target is not read.
ClassObject ofObject(const EvalOperand& left) {
    if (left.kind != operand::kAddressObject) throw Refusal{err::kBadLeftOperand};
    if (!left.type) throw Refusal{err::kNoType};
    const CVType* owner = types::chainEnd(left.type);
    if (!types::isClass(owner->GetKind())) throw Refusal{err::kNotStructure};
    return {owner, left.address};
}

// These kinds remain addresses on the stack; a member of another kind is read at once by
// evalMemberPointer.
bool memberKeepsAddress(std::uint32_t kind) {
    return types::isAggregate(kind) || types::isPointer(kind) || kind == TypeKind::kFunction;
}

// Where the member a member pointer names lies, by the layout of the cross
// tools that made the program.
std::uint32_t memberAddress(EvalContext& context, const EvalOperand& pointer, std::uint32_t kind,
                            std::uint32_t addressSize, std::uint32_t base) {
    TargetAccess& target = context.target;
    const std::int32_t cross = RefDebugInfo::GetCrossType();
    // The address where the member pointer itself lies, not the member's address.
    const std::uint32_t p = pointer.address;
    // A nonzero adjustment is stored one too high: 5 moves base by 4, while 0 means no adjustment.
    auto adjusted = [&](std::uint32_t delta) { return delta == 0 ? base : base - 1 + delta; };
    // Three fields of 4 bytes. For data they are the adjustment and, at p + 4, the member's offset
    // plus one. For a function p + 4 holds a table index and p + 8 either the code address or the
    // place of the table pointer.
    if (cross == 10 || cross == 13) {
        const std::uint32_t b = adjusted(target.readPointer(p));
        if (kind != TypeKind::kFunction) return b - 1 + target.readPointer(p + 4);
        const std::uint32_t index = target.readPointer(p + 4);
        // An index below 1 marks a function that is not virtual, whose address is stored directly.
        // The cast makes 0xFFFFFFFF count as -1.
        if (static_cast<std::int32_t>(index) < 1) return target.readPointer(p + 8);
        // The table pointer is loaded from the adjusted object, then the 4-byte entry at the
        // index: index 3 reads table + 12.
        const std::uint32_t table = target.readPointer(b + target.readPointer(p + 8));
        return target.readPointer(table + 4 * index);
    }
    // The same scheme with a 2-byte adjustment and index. With address size 2 the fields lie at p,
    // p + 2 and p + 4; with a wider one at p, p + 4 and p + 6.
    if (cross == 15 && kind == TypeKind::kFunction) {
        const std::uint32_t b = adjusted(target.read(p, 2, false));
        const std::uint32_t field = (addressSize == 1 || addressSize == 2) ? 2 : 4;
        const auto index = static_cast<std::int16_t>(target.read(p + field, 2, false));
        if (index < 1) return target.readPointer(p + field + 2);
        const std::uint32_t table = target.read(b + target.readPointer(p + field + 2), 2, false);
        return target.readPointer(table + 4 * static_cast<std::uint32_t>(index));
    }
    // What remains is a single number, the offset plus one: with base 0x1000 a stored 5 gives
    // 0x1004. In a register it is already in value, otherwise its width in memory follows the
    // address size.
    if (pointer.kind == operand::kRegisterObject) return base - 1 + pointer.value;
    if (addressSize == 1 || addressSize == 2) return base - 1 + target.read(p, 2, false);
    return base - 1 + target.readPointer(p);
}

}  // namespace

void evalMemberAccess(EvalContext& context, bool viaPointer) {
    // The right operand was pushed last, so it comes off first.
    EvalOperand member = context.stack.pop();
    EvalOperand left = context.stack.pop();
    // Without a name the right operand cannot be a member; the number reported depends on whether
    // a dot followed a plain value.
    if (member.name.empty())
        throw Refusal{!viaPointer && left.kind == operand::kValue ? err::kFloatOperation
                                                                  : err::kNoMember};
    const ClassObject object = viaPointer ? throughPointer(context, left) : ofObject(left);
    // A copy, because lookUpMember moves it to the subobject that holds the member, and takeMember
    // needs the moved address.
    std::uint32_t base = object.base;
    const CVVariable* found =
        lookUpMember(context, object.owner, base, member.name, member.scopeName, false);
    if (!found) throw Refusal{err::kNoMember};
    // The left operand is overwritten and becomes the result.
    takeMember(context, left, *found, base);
    context.stack.push(std::move(left));
}

void evalMemberPointer(EvalContext& context, bool viaPointer) {
    EvalOperand pointer = context.stack.pop();
    EvalOperand left = context.stack.pop();
    const ClassObject object = viaPointer ? throughPointer(context, left) : ofObject(left);
    if (!pointer.type) throw Refusal{err::kNoType};
    const CVType* t = types::unqualified(pointer.type);
    // A member pointer described as a plain pointer has no address size of
    // its own; 0 keeps the 16-bit layouts out.
    std::uint32_t addressSize = 0;
    if (t->GetKind() == TypeKind::kPointer) {
        // A plain pointer needs two steps to reach the member's type, a real member pointer only
        // one.
        pointer.type = types::referenced(types::referenced(t));
    } else if (t->GetKind() == TypeKind::kPointerToMember) {
        addressSize = t->GetAddressClass();
        pointer.type = types::referenced(t);
    } else {
        throw Refusal{err::kNotPointer};
    }
    const std::uint32_t kind = pointer.type->GetKind();
    // memberAddress reads the operand's kind, address and value as those of the member pointer, so
    // they must not be changed to the member's before this call.
    pointer.address = memberAddress(context, pointer, kind, addressSize, object.base);
    if (memberKeepsAddress(kind)) {
        pointer.kind = operand::kAddressObject;
    } else {
        readObject(context.target, pointer, pointer.type, pointer.address);
        pointer.kind = operand::kValue;
    }
    // The operand now stands for an object in memory, so traces of the variable that held the
    // member pointer are cleared.
    pointer.computed = false;
    pointer.inMemory = true;
    pointer.variable = nullptr;
    pointer.function = nullptr;
    pointer.isReference = false;
    context.stack.push(std::move(pointer));
}

}  // namespace qel::core::expr
