// Casts to basic and named types, and the three forms of sizeof.
#include <algorithm>

#include "core/api/cppdb.h"
#include "core/debuginfo/type_kind.h"
#include "core/expr/node_kinds.h"
#include "core/expr/operand_reads.h"
#include "core/expr/operators.h"
#include "core/expr/temporary_types.h"
#include "core/expr/type_walk.h"

namespace qel::core::expr {
namespace {

struct BasicType {
    std::uint32_t kind;
    std::uint32_t size;  // the target's sizes: int and short are 16 bits
};

// The basic types a cast can produce; for other codes evalBasicCast refuses with kUnsupportedCast.
std::optional<BasicType> castTarget(std::int32_t code) {
    switch (code) {
    case node::kChar: return BasicType{TypeKind::kChar, 1};
    case node::kInt: return BasicType{TypeKind::kInt, 2};
    case node::kShort: return BasicType{TypeKind::kShort, 2};
    case node::kLong: return BasicType{TypeKind::kLong, 4};
    default: return std::nullopt;
    }
}

std::uint32_t lowBits(std::uint32_t value, std::uint32_t bits) {
    // Shifting a 32-bit one by 32 is undefined, so a full width returns the value untouched. With
    // 8 bits the mask is 0xFF and 0x1234 gives 0x34.
    return bits >= 32 ? value : value & ((1u << bits) - 1);
}

// Cuts the value to its low bits, then copies the top kept bit upward if sign is set. 0x1FF at 8
// bits becomes 0xFF, then 0xFFFFFFFF when signed; unsigned it stays 0xFF.
std::uint32_t extend(std::uint32_t value, std::uint32_t bits, bool sign) {
    value = lowBits(value, bits);
    if (sign && bits < 32 && (value & (1u << (bits - 1)))) value |= ~0u << bits;
    return value;
}

// The bits of a value that its integer type holds: its record's size for a
// char, short, int, long or enum; all 32 otherwise.
std::uint32_t sourceBits(const CVType* type) {
    if (!type) return 32;
    switch (type->GetKind()) {
    case TypeKind::kChar:
    case TypeKind::kShort:
    case TypeKind::kInt:
    case TypeKind::kLong:
    // The clamp keeps the width between 8 and 32, so a record of size 0 still gives extend a width
    // it can shift by.
    case TypeKind::kEnumeration: return std::clamp<std::uint32_t>(type->GetSize() * 8, 8, 32);
    default: return 32;
    }
}

// A value becoming a pointer keeps what its integer type holds; the value of
// any other type leaves the address as it was.
void valueToPointer(EvalOperand& x, const CVType* source) {
    // An untyped value, such as a plain number, becomes the address with all its 32 bits.
    if (!source) {
        x.address = x.value;
    } else {
        switch (source->GetKind()) {
        case TypeKind::kChar:
        case TypeKind::kShort:
        case TypeKind::kInt:
        // The address is cut but not sign-extended: a 16-bit int holding 0xFFFF8000 gives address
        // 0x8000.
        case TypeKind::kLong: x.address = lowBits(x.value, sourceBits(source)); break;
        default: break;
        }
    }
    x.computed = true;
}

// A pointer operand becoming another pointer keeps its pointer value, read
// where the pointer lies (a member's was never read); an address value or
// an aggregate keeps the address it stands for.
void objectToPointer(TargetAccess& target, EvalOperand& x, const CVType* source) {
    if (x.kind != operand::kAddressValue && source && types::isPointer(source->GetKind()))
        x.address = pointerValue(target, x);
    x.computed = true;
}

std::uint32_t sizeOf(const CVType* type) {
    // An array record counts elements; its size in bytes is what they span.
    if (type->GetKind() == TypeKind::kArray) return types::elementStep(type);
    return type->GetSize();
}

// Makes the operand a plain untyped number. Clearing the type also keeps it from being assigned
// to, because evalAssignment refuses a left side without one.
void becomeSize(EvalOperand& x, std::uint32_t size) {
    x.value = size;
    x.kind = operand::kValue;
    x.inMemory = true;
    x.variable = nullptr;
    x.type = nullptr;
    x.function = nullptr;
}

struct NamedType {
    std::string name;
    std::uint32_t depth = 0;
};

// Takes a named type off the stack. From the top down lie the marker, an optional node with the
// number of stars, and the type name; without the middle node the depth stays 0.
NamedType popNamedType(EvalStack& stack) {
    stack.pop();  // the type marker
    EvalOperand next = stack.pop();
    NamedType named;
    if (next.kind != node::kTypeName) {
        if (next.kind != node::kNamedTypeDepth) throw Refusal{err::kIllegal};
        named.depth = next.nodeValue;
        next = stack.pop();
        if (next.kind != node::kTypeName) throw Refusal{err::kIllegal};
    }
    named.name = std::move(next.name);
    return named;
}

}  // namespace

// Casts the operand on the stack to a basic type or a pointer to one. The cast node's kind is the
// type code and its nodeValue the number of stars. With stars the operand becomes an address
// object, without them a value cut to the target type.
void evalBasicCast(EvalContext& context, const EvalOperand& castNode) {
    const std::int32_t code = castNode.kind;
    if (!node::isBaseTypeCode(code)) throw Refusal{err::kBadCast};
    const std::uint32_t depth = castNode.nodeValue;
    EvalOperand x = context.stack.pop();
    bool isSigned = true;
    // A signed or unsigned marker lies above the operand and has to be popped first. Without one
    // the cast is signed, for char as well.
    if (x.kind == node::kSigned || x.kind == node::kUnsigned) {
        isSigned = x.kind == node::kSigned;
        x = context.stack.pop();
    }
    if (x.kind == operand::kRegisterObject) throw Refusal{err::kRegisterCast};
    if (x.kind == operand::kUnresolved) throw Refusal{err::kSymbolNotFound};
    const CVType* source = nullptr;
    if (x.type) {
        // The old type is kept in source because x.type is replaced before valueToPointer or
        // objectToPointer runs.
        source = types::unqualified(x.type);
        x.type = source;
        if (source->GetKind() == TypeKind::kDouble || source->GetKind() == TypeKind::kLongLong)
            x.value = x.doubleLow;
    }
    const std::optional<BasicType> target = castTarget(code);
    if (!target) throw Refusal{err::kUnsupportedCast};
    const std::uint32_t pointerSize = context.target.pointerSize();
    if (depth > 0) {
        x.type = makeBasicType(target->kind, target->size, isSigned, depth, pointerSize);
        if (x.kind == operand::kValue || x.kind == operand::kBitField)
            valueToPointer(x, source);
        else
            objectToPointer(context.target, x, source);
        x.kind = operand::kAddressObject;
    } else {
        std::uint32_t s = x.value;
        if (x.kind == operand::kAddressValue) {
            // The address a value of & stands for, not the object's value.
            s = x.address;
        } else if (!x.type && code != node::kChar) {
            x.address = x.value;
            x.computed = true;
        }
        // The narrower of the two widths decides. Casting a 16-bit 0x12F0 to char uses 8 bits,
        // leaving 0xF0, and as a signed char that extends to 0xFFFFFFF0.
        const std::uint32_t bits = std::min(target->size * 8, sourceBits(source));
        x.value = extend(s, bits, isSigned);
        x.type = makeBasicType(target->kind, target->size, isSigned, 0, pointerSize);
        x.kind = operand::kValue;
    }
    x.inMemory = true;
    x.isReference = false;
    context.stack.push(std::move(x));
}

// Casts to a type looked up by name, with or without stars. Without stars, the kind behind the
// name decides: classes are refused, pointers and arrays become address objects, and other types
// become values.
void evalNamedCast(EvalContext& context) {
    const NamedType named = popNamedType(context.stack);
    EvalOperand x = context.stack.pop();
    if (x.kind == operand::kRegisterObject) throw Refusal{err::kRegisterCast};
    // Only a plain value may come without a type, as a number does.
    if (x.kind != operand::kValue && !x.type) throw Refusal{err::kNoSymbol};
    // Looked up even when stars follow, so an unknown name is refused for pointer casts too.
    const CVType* found = RefDebugInfo::Name2Type(named.name.c_str());
    if (!found) throw Refusal{err::kNoType};
    const CVType* source = x.type ? types::unqualified(x.type) : nullptr;
    if (named.depth > 0) {
        if (source) x.type = source;
        if (x.kind == operand::kValue || x.kind == operand::kBitField)
            valueToPointer(x, source);
        else
            objectToPointer(context.target, x, source);
        // Set only after the conversion above, so pointerValue still sees the operand with its old
        // type.
        x.type = makePointerToNamedType(found, named.depth, context.target.pointerSize());
        x.kind = operand::kAddressObject;
    } else {
        const CVType* t = types::unqualified(found);
        const std::uint32_t kind = t->GetKind();
        // A structure cannot be had by value from another type.
        if (types::isClass(kind)) throw Refusal{err::kBadCast};
        if (types::isPointer(kind)) {
            // The same pointer value as a cast to the type the typedef
            // names, written out with its stars.
            if (x.kind == operand::kValue || x.kind == operand::kBitField)
                valueToPointer(x, source);
            else
                objectToPointer(context.target, x, source);
            x.kind = operand::kAddressObject;
        } else if (kind == TypeKind::kArray) {
            // An untyped number becomes the array's address, so casting 0x400 to an array type
            // gives an array lying at 0x400. Other operands keep the address they have.
            if (x.kind == operand::kValue && !x.type) {
                x.computed = true;
                x.address = x.value;
            }
            x.kind = operand::kAddressObject;
        } else {
            x.kind = operand::kValue;
            if (source) {
                const std::uint32_t from = source->GetSize();
                const std::uint32_t to = t->GetSize();
                // Widening extends the sign only if both types are signed: a 1-byte 0xFE cast to a
                // 4-byte type becomes 0xFFFFFFFE. A 4-byte source already fills the value and
                // needs nothing.
                if (from < to && from > 0 && from < 4 && source->IsSigned() && t->IsSigned())
                    x.value = extend(x.value, from * 8, true);
                else if (to < from && to < 4)
                    x.value = lowBits(x.value, to * 8);
            }
        }
        x.type = t;
    }
    x.inMemory = true;
    x.isReference = false;
    context.stack.push(std::move(x));
}

// Only the operand's type is used, so the object itself is not read from the target.
void evalSizeofExpression(EvalContext& context) {
    EvalOperand x = context.stack.pop();
    if (!x.type) throw Refusal{err::kNoType};
    becomeSize(x, sizeOf(types::unqualified(x.type)));
    context.stack.push(std::move(x));
}

// Works out a size from the type node alone. nodeValue is the number of stars, and with at least
// one the pointed-to type no longer matters.
void evalSizeofBasicType(EvalContext& context) {
    EvalOperand b = context.stack.pop();
    std::uint32_t size = 0;
    if (b.nodeValue > 0) {
        size = context.target.pointerSize();
    } else {
        switch (b.kind) {
        case node::kVoid: size = 2; break;
        case node::kChar: size = 1; break;
        case node::kInt:
        case node::kShort: size = 2; break;
        case node::kLong:
        case node::kFloat: size = 4; break;
        case node::kDouble: size = 8; break;
        default: throw Refusal{err::kIllegal};
        }
    }
    // Signedness does not change a size, but its marker must still leave the stack, or it would
    // lie beneath the result as a stray operand. The stack may be empty here, so top is tested for
    // null.
    if (const EvalOperand* below = context.stack.top();
        below && (below->kind == node::kSigned || below->kind == node::kUnsigned))
        context.stack.pop();
    becomeSize(b, size);
    context.stack.push(std::move(b));
}

void evalSizeofNamedType(EvalContext& context) {
    const NamedType named = popNamedType(context.stack);
    std::uint32_t size = 2;  // a pointer to a named type
    if (named.depth == 0) {
        // The name is looked up only without stars, so kNoType can arise only then.
        const CVType* found = RefDebugInfo::Name2Type(named.name.c_str());
        if (!found) throw Refusal{err::kNoType};
        size = sizeOf(types::unqualified(found));
    }
    // The type's nodes are already off the stack, so the result is a new operand that carries the
    // type's name.
    EvalOperand result;
    result.kind = operand::kValue;
    result.name = named.name;
    becomeSize(result, size);
    context.stack.push(std::move(result));
}

}  // namespace qel::core::expr
