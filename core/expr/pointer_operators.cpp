// Dereference, address-of and subscript.
#include "core/debuginfo/cv_type.h"
#include "core/debuginfo/type_kind.h"
#include "core/expr/operand_reads.h"
#include "core/expr/operators.h"
#include "core/expr/type_walk.h"

namespace qel::core::expr {
namespace {

// Tells which kinds evalDereference leaves as an object at an address when it undoes an
// address-of; for the other kinds it reads the value at once.
bool dereferenceKeepsAddress(std::uint32_t kind) {
    return types::isPointer(kind) || types::isAggregate(kind) ||
           kind == TypeKind::kEnumeration;
}

// A pointer element stays where it lies: its value is read when it is used,
// and an assignment to it writes the pointer object itself.
void becomeElement(EvalContext& context, EvalOperand& x, const CVType* element) {
    const std::uint32_t kind = element->GetKind();
    // What a pointer kept only as its value points at lies in memory.
    x.valueOnly = false;
    // A pointer's address is now the place the pointer lies in, so computed must be off, or the
    // next dereference would take that place for the pointer's value. An aggregate keeps its flag,
    // and no memory is read for either.
    if (types::isPointer(kind) || types::isAggregate(kind)) {
        if (types::isPointer(kind)) x.computed = false;
        x.kind = operand::kAddressObject;
    } else {
        readObject(context.target, x, element, x.address);
        x.computed = false;
        x.kind = operand::kValue;
    }
    x.inMemory = true;
}

}  // namespace

void evalDereference(EvalContext& context) {
    EvalOperand x = context.stack.pop();
    // An address value, as evalAddressOf leaves it, carries the object's own type and address.
    // Dereferencing it therefore follows no pointer: for *&v the address already is v's.
    if (x.kind == operand::kAddressValue) {
        if (!x.type) throw Refusal{err::kNotAddress};
        const CVType* t = types::unqualified(x.type);
        if (dereferenceKeepsAddress(t->GetKind())) {
            x.kind = operand::kAddressObject;
        } else {
            readObject(context.target, x, t, x.address);
            x.kind = operand::kValue;
        }
        x.inMemory = true;
        context.stack.push(std::move(x));
        return;
    }
    if (x.kind != operand::kAddressObject && x.kind != operand::kRegisterObject)
        throw Refusal{err::kNotAddress};
    if (!x.type) throw Refusal{err::kNotAddress};
    const CVType* t = types::unqualified(x.type);
    x.type = t;
    const std::uint32_t kind = t->GetKind();
    if (!types::isPointer(kind) && kind != TypeKind::kArray) throw Refusal{err::kNotAddress};
    // Only a pointer has to be followed. An array's address already is its first element's, so an
    // array at 0x1000 yields the element at 0x1000 and just the type changes.
    if (types::isPointer(kind)) {
        // Whether address is the pointer's value or where the pointer lies
        // is what computed says, whatever the operand is called.
        std::uint32_t value = pointerValue(context.target, x);
        // A near pointer keeps only its low 16 bits: 0x12345678 becomes 0x5678.
        if (types::isNearPointer(t)) value = TargetAccess::widenNear(value);
        x.address = value;
        x.computed = true;
    }
    const CVType* pointed = types::referenced(t);
    x.type = pointed;
    becomeElement(context, x, pointed);
    context.stack.push(std::move(x));
}

// Only relabels the operand: type and address stay those of the object, which evalDereference
// relies on. An operand without a name, or one held only as a value, is refused.
void evalAddressOf(EvalContext& context) {
    EvalOperand x = context.stack.pop();
    if (x.name.empty() || x.valueOnly) throw Refusal{err::kNoAddress};
    if ((x.kind != operand::kAddressObject && x.kind != operand::kValue) || !x.type)
        throw Refusal{err::kNoAddress};
    x.kind = operand::kAddressValue;
    x.inMemory = false;
    context.stack.push(std::move(x));
}

void evalSubscript(EvalContext& context) {
    // The index was pushed last, so it comes off first. The two are not interchangeable: the
    // operand below must be the pointer or array.
    EvalOperand index = context.stack.pop();
    EvalOperand array = context.stack.pop();
    if (array.kind == operand::kUnresolved || array.kind == operand::kAddressValue)
        throw Refusal{err::kBadArray};
    if (index.kind != operand::kValue && index.kind != operand::kBitField &&
        index.kind != operand::kRegisterObject)
        throw Refusal{err::kBadIndex};
    // An index without a type passes; a floating one is refused because the step below uses the
    // operand's value member.
    if (index.type) {
        const std::uint32_t k = types::unqualified(index.type)->GetKind();
        if (k == TypeKind::kFloat || k == TypeKind::kDouble || k == TypeKind::kLongDouble)
            throw Refusal{err::kBadIndex};
    }
    if (!array.type) throw Refusal{err::kIllegal};
    const CVType* t = types::unqualified(array.type);
    const std::uint32_t kind = t->GetKind();
    if (!types::isPointer(kind) && kind != TypeKind::kArray) throw Refusal{err::kBadArray};
    // The pointer is fetched only while address is still where it lies. A computed pointer or a
    // register operand goes on with address as it stands.
    if (types::isPointer(kind) && !array.computed && array.kind != operand::kRegisterObject) {
        array.address = context.target.readPointer(array.address);
        if (types::isNearPointer(t)) array.address = TargetAccess::widenNear(array.address);
    }
    const CVType* element = types::referenced(t);
    // A stride from the debugging information is the distance between the
    // array's elements, whatever they are.
    const std::uint32_t step = (kind == TypeKind::kArray && t->GetStride() != 0)
                                   ? t->GetStride()
                                   : types::elementStep(element);
    array.type = element;
    // With a step of 4, index 3 moves 0x1000 to 0x100C.
    array.address += step * index.value;
    // This must follow the address step, since a scalar element is read from array.address here.
    becomeElement(context, array, element);
    context.stack.push(std::move(array));
}

}  // namespace qel::core::expr
