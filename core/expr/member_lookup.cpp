/*
 * Finds a data member in a class and turns an evaluation operand into it. lookUpMember yields the
 * member's description and moves the caller's base address to the subobject that holds it;
 * takeMember must then get that moved base, since a member's own offset counts from there. Without
 * a qualifier the search descends into unnamed structures and unions, with one it follows the
 * named base classes. Failures are thrown as Refusal, except a member that is not found, which is
 * a null result.
 */
#include "core/expr/member_lookup.h"

#include <string_view>
#include <vector>

#include "core/api/cppdb.h"
#include "core/debuginfo/type_kind.h"
#include "core/expr/operand_reads.h"
#include "core/expr/type_walk.h"

namespace qel::core::expr {
namespace {

// The cross tools whose virtual-base pointers sit 4 bytes before the offset
// their debugging information of format 2 gives, past the first level.
constexpr std::int32_t kFormatDwarf11 = 2;
bool shiftedVirtualBases() {
    const std::int32_t cross = RefDebugInfo::GetCrossType();
    return RefDebugInfo::GetFormatType() == kFormatDwarf11 && (cross == 10 || cross == 13);
}

// Runs of colons give no empty pieces: "A::B::" yields A and B, and "::" yields nothing.
std::vector<std::string> qualifierPieces(const std::string& qualifier) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : qualifier) {
        if (c == ':') {
            if (!piece.empty()) pieces.push_back(std::move(piece));
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) pieces.push_back(std::move(piece));
    return pieces;
}

// Reads the whole storage unit of the member's type and cuts the field out. The bit offset counts
// from the unit's most significant bit: with size 4, offset 0 and width 3 the shift is 29, with
// offset 29 it is 0.
std::uint32_t bitFieldValue(TargetAccess& target, const CVVariable& member, const CVType* type,
                            std::uint32_t unitAddress, std::uint32_t location) {
    const std::uint32_t size = type->GetSize();
    const std::uint32_t width = member.GetBitSize();
    auto offset = static_cast<std::int32_t>(member.GetBitOffset());
    std::uint32_t at = unitAddress;
    // On a big-endian target whole bytes of the offset move the address instead: offset 10 reads
    // one byte further on with offset 2.
    if (target.bigEndian()) {
        at += static_cast<std::uint32_t>(offset / 8);
        offset %= 8;
    }
    if (member.IsExternal()) at = location;
    const std::uint32_t unit = target.read(at, size, false);
    // The test for 32 avoids a shift by the full width of the type, which C++ leaves undefined.
    const std::uint32_t mask = width >= 32 ? ~0u : (1u << width) - 1;
    const std::uint32_t shift =
        (size * 8 - static_cast<std::uint32_t>(offset) - width) % 32;
    std::uint32_t value = (unit >> shift) & mask;
    // Copies the field's top bit upwards: a signed field of width 3 holding 5 becomes 0xFFFFFFFD,
    // that is -3. At width 32 there is nothing to extend.
    if (type->IsSigned() && width != 0 && width < 32 && (value & (1u << (width - 1))))
        value |= ~mask;
    return value;
}

// A member of an unnamed structure or union member is reached as the
// owner's own, as C allows; `base` moves to the unnamed member's part.
constexpr int kUnnamedDepth = 16;
const CVVariable* memberThroughUnnamed(const CVType* owner, const std::string& name, std::uint32_t& base,
                                       int depth) {
    // A direct member wins over one inside an unnamed part and leaves base unchanged.
    if (const CVVariable* direct = RefDebugInfo::Type2MemVari(owner, name.c_str())) return direct;
    const CVVariableList* members = owner->GetMembers();
    // The depth limit ends the recursion even if type records refer back to themselves.
    if (!members || depth >= kUnnamedDepth) return nullptr;
    for (const CVVariable* member : *members) {
        // Named members are passed over: theirs are reached only by naming them first.
        if (!member || (member->GetName() && *member->GetName())) continue;
        const CVType* declared = types::byId(member->GetType());
        const CVType* inner = declared ? types::unqualified(declared) : nullptr;
        if (!inner || !types::isClass(inner->GetKind())) continue;
        const std::optional<std::uint32_t> offset = locationOffset(member->GetLocation());
        if (!offset) continue;
        // Works on a copy so that a branch without the name leaves base alone. With the owner at
        // 0x1000 and an unnamed union at offset 4, a hit inside returns base 0x1004.
        std::uint32_t innerBase = base + *offset;
        if (const CVVariable* found = memberThroughUnnamed(inner, name, innerBase, depth + 1)) {
            base = innerBase;
            return found;
        }
    }
    return nullptr;
}

}  // namespace

// base may already have moved when a Refusal is thrown, so callers pass a local copy.
// evalMemberAccess gives false for ownClassAllowed, resolveThisMember gives true.
const CVVariable* lookUpMember(EvalContext& context, const CVType* owner, std::uint32_t& base,
                               const std::string& name, const std::string& qualifier,
                               bool ownClassAllowed) {
    if (qualifier.empty()) return memberThroughUnnamed(owner, name, base, 0);
    std::vector<std::string> pieces = qualifierPieces(qualifier);
    if (pieces.empty()) throw Refusal{err::kNoMember};
    std::size_t first = 0;
    // For an owner D, "D::B::" starts the walk at B. An owner without a name matches no piece, as
    // pieces are never empty.
    if (pieces[0] == (owner->GetName() ? owner->GetName() : "")) first = 1;
    if (first == pieces.size() && !ownClassAllowed) throw Refusal{err::kNoMember};
    const bool shifted = shiftedVirtualBases();
    const CVType* current = owner;
    for (std::size_t i = first; i < pieces.size(); ++i) {
        const CVInheritInfo* inherit = RefDebugInfo::FindInheritInfo(current, pieces[i].c_str());
        if (!inherit) throw Refusal{err::kNoMember};
        const std::optional<std::uint32_t> offset = locationOffset(inherit->GetLocation());
        if (!offset) throw Refusal{err::kBadLeftOperand};
        // An ordinary base lies inside the object, so its offset is added. For a virtual base the
        // object holds a pointer at that offset, and the pointer read there becomes the new base.
        // With shifted layouts the first step adds the offset in either case.
        if (inherit->GetVirtuality() == 0 || (shifted && i == first))
            base += *offset;
        else if (shifted)
            base = context.target.readPointer(base - 4 + *offset);
        else
            base = context.target.readPointer(base + *offset);
        const CVType* next = types::byId(inherit->GetBaseType());
        if (!next) throw Refusal{err::kNoMember};
        current = types::unqualified(next);
    }
    // A qualified name is looked up in the class reached without memberThroughUnnamed, so base is
    // not moved any further.
    return current->FindMember(name.c_str());
}

void takeMember(EvalContext& context, EvalOperand& entry, const CVVariable& member,
                std::uint32_t base) {
    TargetAccess& target = context.target;
    // The entry may still describe the left operand, perhaps a pointer held only as a value; the
    // member itself is not such a value.
    entry.valueOnly = false;
    const CVType* declared = types::byId(member.GetType());
    if (!declared) throw Refusal{err::kNoType};
    entry.type = types::unqualified(declared);
    entry.isReference = false;
    const std::optional<std::uint32_t> location = locationOffset(member.GetLocation());
    if (!location) throw Refusal{err::kBadLeftOperand};
    // An external member does not lie in the object: its location is already the full address and
    // base is ignored.
    const std::uint32_t address = member.IsExternal() ? *location : base + *location;
    const std::uint32_t kind = entry.type->GetKind();
    // A reference is followed at once: the entry takes the address and type of the object referred
    // to, and isReference records where it came from.
    if (kind == TypeKind::kReference) {
        std::uint32_t object = target.readPointer(address);
        if (types::isNearPointer(entry.type)) object = TargetAccess::widenNear(object);
        entry.type = types::unqualified(entry.type, true);
        entry.address = object;
        const std::uint32_t inner = entry.type->GetKind();
        if (types::isPointer(inner) || types::isAggregate(inner)) {
            entry.kind = operand::kAddressObject;
        } else {
            readObject(target, entry, entry.type, object);
            entry.kind = operand::kValue;
        }
        entry.inMemory = true;
        // Aggregates and pointers stay addresses and are not read here. A bit field of an
        // aggregate kind, such as an enumeration if counted as one, must go on to the bit-field
        // branch.
        entry.isReference = true;
    } else if (types::isPointer(kind) || (types::isAggregate(kind) && !member.IsBitField())) {
        entry.address = address;
        entry.kind = operand::kAddressObject;
        entry.inMemory = true;
    } else if (member.IsBitField()) {
        // The value is extracted now and marked as not in memory, since a bit field has no byte
        // address of its own.
        entry.value = bitFieldValue(target, member, entry.type, address, *location);
        entry.kind = operand::kBitField;
        entry.inMemory = false;
    } else {
        entry.address = address;
        readObject(target, entry, entry.type, address);
        entry.kind = operand::kValue;
        entry.inMemory = true;
    }
    // Clears what the entry said about its former variable or function, as evalMemberAccess reuses
    // the left operand for the result.
    entry.variable = nullptr;
    entry.function = nullptr;
    entry.member = &member;
    // takeValue sets computed when address is the pointer's own value; here address is where the
    // member lies.
    entry.computed = false;
}

}  // namespace qel::core::expr
