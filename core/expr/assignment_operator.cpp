// Assignment to target memory: every check comes before the first write,
// and no write is wider than the object assigned.
#include <cmath>
#include <cstring>
#include <vector>

#include "core/debuginfo/cv_type.h"
#include "core/debuginfo/type_kind.h"
#include "core/expr/operand_reads.h"
#include "core/expr/operators.h"
#include "core/expr/type_walk.h"

namespace qel::core::expr {
namespace {

// The longest string a right side may give, its zero not counted.
constexpr std::size_t kLongestString = 1023;

// The right operand reduced to one of three forms. At most one of floating and string is set, and
// value counts only when both are empty.
struct RightSide {
    std::uint32_t value = 0;
    std::optional<double> floating;     // a floating constant
    std::optional<std::string> string;  // the characters between the quotes
};

// Sorts the right operand by kind and refuses what cannot be assigned. It may read the target
// through pointerValue but writes nothing, so a refusal here leaves memory as it was.
RightSide rightSide(EvalContext& context, const EvalOperand& r) {
    RightSide side;
    switch (r.kind) {
    case operand::kAddressObject: {
        if (!r.type) throw Refusal{err::kBadRightSide};
        const CVType* t = types::unqualified(r.type);
        // A pointer gives the pointer it holds, while an aggregate gives its own address, so
        // assigning an array to a pointer stores where the array lies.
        if (types::isPointer(t->GetKind()))
            side.value = pointerValue(context.target, r);
        else if (types::isAggregate(t->GetKind()))
            side.value = r.address;
        else if (t->GetKind() == TypeKind::kEnumeration)
            side.value = r.value;
        else
            throw Refusal{err::kBadRightSide};
        break;
    }
    case operand::kValue:
    case operand::kBitField:
        // Kinds that refuse arithmetic stop here, which leaves a floating constant as the only
        // source of side.floating.
        if (r.type && types::refusesArithmetic(types::unqualified(r.type)->GetKind()))
            throw Refusal{err::kFloatOperation};
        side.value = r.value;
        break;
    case operand::kFloatConstant: side.floating = r.constant; break;
    case operand::kAddressValue: side.value = r.address; break;
    case operand::kRegisterObject: {
        if (!r.type) throw Refusal{err::kBadRightSide};
        const CVType* t = types::unqualified(r.type);
        // A pointer held in a register already has its value in the address field, so no target
        // memory is read for it.
        if (types::isPointer(t->GetKind()))
            side.value = r.address;
        else if (types::isAggregate(t->GetKind()))
            throw Refusal{err::kBadRightSide};
        else
            side.value = r.value;
        break;
    }
    case operand::kString: {
        // The text runs from the first quote to the next one. For a name of "ab" with its quotes,
        // open is 0 and close is 3, so two characters from position 1 are taken. A missing quote
        // leaves close at npos and is refused.
        const std::size_t open = r.name.find('"');
        const std::size_t close = open == std::string::npos ? open : r.name.find('"', open + 1);
        if (close == std::string::npos) throw Refusal{err::kBadRightSide};
        std::string text = r.name.substr(open + 1, close - open - 1);
        if (text.size() > kLongestString) throw Refusal{err::kBadRightSide};
        side.string = std::move(text);
        break;
    }
    default: throw Refusal{err::kBadRightSide};  // a function or an unresolved name
    }
    return side;
}

// An integer for an integer target; a floating constant is truncated toward
// zero, and one that no 32-bit word holds is refused.
std::uint32_t integerOf(const RightSide& side) {
    if (side.string) throw Refusal{err::kBadRightSide};
    if (!side.floating) return side.value;
    const double d = std::trunc(*side.floating);
    // d is already truncated, so -2147483648 to 4294967295 pass. Written as a negated test, it
    // also refuses NaN, for which both comparisons are false.
    if (!(d > -2147483649.0 && d < 4294967296.0)) throw Refusal{err::kBadRightSide};
    // Negative numbers go through int32_t because converting them straight to an unsigned type is
    // undefined. -1.9 becomes -1 and then 0xFFFFFFFF.
    return d < 0 ? static_cast<std::uint32_t>(static_cast<std::int32_t>(d))
                 : static_cast<std::uint32_t>(d);
}

// An integer for a pointer or an enum: a floating constant or a string has
// none.
std::uint32_t plainInteger(const RightSide& side) {
    if (side.string || side.floating) throw Refusal{err::kBadRightSide};
    return side.value;
}

std::vector<std::uint8_t> zeroEnded(const std::string& text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

bool charElements(const CVType* t) { return types::chainEnd(t)->GetKind() == TypeKind::kChar; }

// Handles left sides that stand for an object at an address: pointers, arrays, enums and classes.
// The order of the tests matters for strings, which a char pointer or a char array takes but
// plainInteger refuses.
void assignObject(EvalContext& context, EvalOperand& l, const EvalOperand& r,
                  const RightSide& side) {
    TargetAccess& target = context.target;
    const CVType* t = types::unqualified(l.type);
    const std::uint32_t kind = t->GetKind();
    if (types::isPointer(kind)) {
        // A string given to a char pointer is copied to where the pointer points, with its ending
        // zero; the pointer itself is not changed.
        if (side.string && charElements(t)) {
            const std::uint32_t at = pointerValue(target, l);
            l.value = at;
            target.writeBytes(at, zeroEnded(*side.string));
            return;
        }
        const std::uint32_t v = plainInteger(side);
        // The smaller of record size and target pointer size is written, so a 4-byte record with
        // 2-byte pointers writes 2 bytes. A record without a size uses the target's pointer size.
        const std::uint32_t size = t->GetSize() ? std::min(t->GetSize(), target.pointerSize())
                                                : target.pointerSize();
        l.value = v;
        target.write(l.address, size, v);
        return;
    }
    if (kind == TypeKind::kArray) {
        if (!charElements(t)) throw Refusal{err::kCannotAssign};
        if (!side.string) throw Refusal{err::kBadRightSide};
        const std::vector<std::uint8_t> bytes = zeroEnded(*side.string);
        // The ending zero counts: a char array of 4 bytes takes "abc" but refuses "abcd". Bytes
        // after the zero keep their old contents.
        if (bytes.size() > types::elementStep(t)) throw Refusal{err::kCannotAssign};
        target.writeBytes(l.address, bytes);
        return;
    }
    if (kind == TypeKind::kEnumeration) {
        const std::uint32_t v = plainInteger(side);
        l.value = v;
        target.write(l.address, t->GetSize(), v);
        return;
    }
    if (types::isClass(kind)) {
        if (!r.type) throw Refusal{err::kBadRightSide};
        const CVType* from = types::unqualified(r.type);
        // Structures match by kind and size alone; their names are not compared.
        if (from->GetKind() != kind || from->GetSize() != t->GetSize())
            throw Refusal{err::kStructMismatch};
        std::vector<std::uint8_t> bytes(t->GetSize());
        // The whole source is read before the first write, so overlapping objects copy correctly.
        target.readBytes(r.address, bytes);
        target.writeBytes(l.address, bytes);
        return;
    }
    throw Refusal{err::kCannotAssign};
}

// Writes the 64 bits as two words, ordered by the target's byte order. For 1.0 the high word is
// 0x3FF00000 and the low word 0, and the high word goes to the lower address on a big-endian
// target.
void writeDouble(TargetAccess& target, std::uint32_t address, double d) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    const auto low = static_cast<std::uint32_t>(bits);
    const auto high = static_cast<std::uint32_t>(bits >> 32);
    const bool msbFirst = target.bigEndian();
    target.write(address, 4, msbFirst ? high : low);
    target.write(address + 4, 4, msbFirst ? low : high);
}

void assignValue(EvalContext& context, EvalOperand& l, const RightSide& side) {
    if (side.string) throw Refusal{err::kCannotAssign};
    TargetAccess& target = context.target;
    const CVType* t = types::unqualified(l.type);
    const std::uint32_t kind = t->GetKind();
    // Integers count as signed here, so 0xFFFFFFFF is stored in a floating target as -1.0.
    const double d = side.floating ? *side.floating
                                   : static_cast<double>(static_cast<std::int32_t>(side.value));
    if (kind == TypeKind::kFloat) {
        l.constant = d;
        const auto f = static_cast<float>(d);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        target.write(l.address, std::min<std::uint32_t>(t->GetSize(), 4), bits);
        return;
    }
    if (kind == TypeKind::kDouble || kind == TypeKind::kLongDouble) {
        l.constant = d;
        writeDouble(target, l.address, d);
        return;
    }
    const std::uint32_t v = integerOf(side);
    // The result is the object as written, so a=b=c passes the new value on.
    l.value = v;
    if (kind == TypeKind::kLongLong) {
        target.write(l.address, 4, v);
        if (t->GetSize() > 4) target.write(l.address + 4, std::min<std::uint32_t>(t->GetSize(), 8) - 4, 0);
        return;
    }
    target.write(l.address, t->GetSize(), v);
}

}  // namespace

// Pops the right side first, since it was pushed last, then writes the left side and pushes it
// back as the result. The left side needs both a type and a place in memory.
void evalAssignment(EvalContext& context) {
    EvalOperand r = context.stack.pop();
    EvalOperand l = context.stack.pop();
    if (!l.inMemory || !l.type) throw Refusal{err::kCannotAssign};
    // Reduced before the left side's kind is looked at, so a bad right side is the error reported
    // when both are wrong.
    const RightSide side = rightSide(context, r);
    if (l.kind == operand::kAddressObject)
        assignObject(context, l, r, side);
    else if (l.kind == operand::kValue)
        assignValue(context, l, side);
    else
        throw Refusal{err::kCannotAssign};
    l.name.clear();
    context.state.assigned = true;
    context.stack.push(std::move(l));
}

}  // namespace qel::core::expr
