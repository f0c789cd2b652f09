// Type blocks (BB1): TY records into type records, structure and union
// members, enumerators and bit fields.
#include <memory>
#include <unordered_set>

#include "core/debuginfo/cv_location.h"
#include "core/debuginfo/cv_type_records.h"
#include "core/debuginfo/cv_variable.h"
#include "core/loaders/ieee695/ieee695_basic_types.h"
#include "core/loaders/ieee695/ieee695_codes.h"
#include "core/loaders/ieee695/ieee695_debug_reader.h"
#include "core/loaders/ieee695/ieee695_registration.h"

namespace qel::core::loaders::ieee695 {
namespace {

// Kind codes of the records made here.
constexpr std::uint32_t kKindVoid = 1, kKindTypedef = 12, kKindStructure = 13, kKindUnion = 14,
                        kKindEnumeration = 15, kKindArray = 16, kKindFunction = 18, kKindPointer = 20,
                        kKindQualified = 23;
// Stands in place of a count when no list follows. It is tested before requireCount, which would
// take it for a huge list and throw.
constexpr std::uint32_t kNoCount = 0xFFFFFFFF;
// Ids up to this one are built-in types, where resolveBasicType stops following references.
constexpr std::uint32_t kLastBasicId = 0xFF;

// Typedefs, qualified types and pointers all share this record form: a kind and the type referred
// to.
std::unique_ptr<CVModifierType> modifier(std::uint32_t kind, std::uint32_t target) {
    auto record = std::make_unique<CVModifierType>();
    record->SetKind(kind);
    record->SetRefType(target);
    return record;
}

std::unique_ptr<CVModifierType> pointer(std::uint32_t addressClass, std::uint32_t size, std::uint32_t target) {
    auto record = modifier(kKindPointer, target);
    record->SetAddressClass(addressClass);
    record->SetSize(size);
    return record;
}

// Gives a member its place as a single constant operation. The location list takes over the raw
// pointer, and bitFieldType later reads the operand back from the list's first entry.
void setConstLocation(CVVariable& member, std::uint32_t operand) {
    auto s = std::make_unique<CVLocationImpl>();
    s->SetOp(kOpConstU);
    s->SetOperand1(operand);
    s->SetOperandCount(1);
    member.GetLocation()->push_back(s.release());
}

}  // namespace

void Ieee695DebugReader::typeBlock() {
    in_.number();
    const std::string module = in_.name();
    // The scope is registered before any type of the block is read.
    registerFileScope(module, in_.position());
    // Bit-field types and waiting members are known by type id within this one block, so the
    // tables end with it.
    TypeBlockTables tables;
    for (;;) {
        switch (in_.byte()) {
            case record::kName:
                in_.number();
                currentName_ = in_.name();
                break;
            case record::kType: {
                // Ids in the file are raised by base_ before use; namedFunction adds the same base
                // when it looks a type up.
                const std::uint32_t id = in_.number() + base_;
                ++count_;
                in_.skipNumbers(2);  // the letter N and the name's index: the name is the current one
                readType(id, in_.number(), tables);
                break;
            }
            case record::kBlockEnd: return;
            default: throw Ieee695FormatError();
        }
    }
}

// Every known code must consume exactly its own fields, even where no record is made, because
// typeBlock expects a record code next. An unknown code consumes nothing, so any fields after it
// make typeBlock throw unless they look like a record.
void Ieee695DebugReader::readType(std::uint32_t id, std::uint32_t code, TypeBlockTables& tables) {
    switch (code) {
        case '!':
        case 'f': in_.number(); break;
        case 'A':
        case 'a': in_.skipNumbers(3); break;
        case 'R': in_.skipNumbers(4); break;
        case 's': in_.skipNumbers(2); break;
        case 'E':
            in_.number();
            while (in_.fieldFollows()) in_.name();
            break;
        case 'G':
            in_.number();
            while (in_.fieldFollows()) {
                in_.name();
                in_.skipNumbers(3);
            }
            break;
        case 'X': {
            in_.skipNumbers(2);
            const std::uint32_t n = in_.number();
            // Without a list the record ends here; otherwise the names are read and dropped.
            if (n == kNoCount) break;
            in_.requireCount(n);
            for (std::uint32_t i = 0; i < n; ++i) in_.name();
            break;
        }
        case 'N': {
            auto enumeration = std::make_unique<CVClassType>();
            enumeration->SetKind(kKindEnumeration);
            enumeration->SetSize(2);
            // The enumeration is registered before its enumerators, which name it by id as their
            // class.
            registerType(currentName_, std::move(enumeration), id);
            while (in_.fieldFollows()) {
                const std::string name = in_.name();
                auto enumerator = std::make_unique<CVMemberVariable>();
                enumerator->SetType(id);
                enumerator->SetParentType(id);
                // The value must be read before the position is taken below, so that each
                // enumerator's id lies after its own fields and differs from the others.
                enumerator->SetConstValue(in_.number());
                registerMember(name, std::move(enumerator), in_.position(), id);
            }
            break;
        }
        // The two pointer forms differ only in address class and size: class 1 with 2 bytes here,
        // class 2 with 4 bytes for the next code. Neither has a name.
        case 'O': registerType("", pointer(1, 2, typeId(in_.number())), id); break;
        case 'P': registerType("", pointer(2, 4, typeId(in_.number())), id); break;
        case 'S':
        case 'U': {
            auto aggregate = std::make_unique<CVClassType>();
            aggregate->SetKind(code == 'S' ? kKindStructure : kKindUnion);
            aggregate->SetSize(in_.number());
            // Ownership of the record passes here, so the members are tied to it by id alone.
            registerType(currentName_, std::move(aggregate), id);
            readMembers(id, tables);
            break;
        }
        case 'T': registerType(currentName_, modifier(kKindTypedef, typeId(in_.number())), id); break;
        case 'V':
        case 'v': registerType("", std::make_unique<CVBaseType>(kKindVoid, 2, false), id); break;
        case 'Z': {
            auto array = std::make_unique<CVDerivedType>();
            array->SetKind(kKindArray);
            // The element type comes before the size in the file, so these calls must keep their
            // order.
            array->SetRefType(typeId(in_.number()));
            array->SetStride(0);
            // One more than the number read is stored: 9 becomes 10.
            array->SetSize(in_.number() + 1);
            registerType("", std::move(array), id);
            break;
        }
        case 'g': {
            in_.number();
            // Read in a statement of its own, because C++ does not fix the order in which the
            // arguments of the call below are evaluated.
            const std::uint32_t bits = in_.number();
            bitFieldType(id, bits, typeId(in_.number()), tables);
            break;
        }
        case 'n': {
            in_.number();
            // The type is the middle one of three numbers, so it is saved before the last one is
            // consumed.
            const std::uint32_t target = typeId(in_.number());
            in_.number();
            registerType("", modifier(kKindQualified, target), id);
            break;
        }
        case 'x': {
            in_.skipNumbers(3);
            auto function = std::make_unique<CVDerivedType>();
            function->SetKind(kKindFunction);
            function->SetReturnType(typeId(in_.number()));
            // The parameter list is read only to get past it; the record keeps just the return
            // type.
            const std::uint32_t n = in_.number();
            if (n != kNoCount) {
                in_.requireCount(n);
                for (std::uint32_t i = 0; i < n; ++i) in_.number();
            }
            in_.number();
            registerType("", std::move(function), id);
            break;
        }
        default: break;
    }
}

// Members of a structure or union: name, type and offset; the offset counts
// bits for a bit-field member and bytes for any other.
void Ieee695DebugReader::readMembers(std::uint32_t classId, TypeBlockTables& tables) {
    // Runs until a record code follows. Whether a member is a bit field depends on its type, and
    // that type may be defined before or after the structure, so both cases are handled.
    while (in_.fieldFollows()) {
        const std::string name = in_.name();
        const std::uint32_t type = typeId(in_.number());
        ++count_;
        const std::uint32_t offset = in_.number();
        // The position after the member's last field is its id, and bitFieldType uses it to find
        // the member again.
        const std::uint32_t memberId = in_.position();
        auto member = std::make_unique<CVMemberVariable>();
        member->SetParentType(classId);
        member->SetAccessibility(1);
        const auto bitField = tables.bitFields.find(type);
        if (bitField != tables.bitFields.end()) {
            const BitField& field = bitField->second;
            member->SetBitField(1);
            member->SetBitSize(field.bits);
            member->SetType(field.base);
            // A 3-bit field at bit offset 11 in a two-byte base uses bits 3 to 5 of byte 1, so 16
            // - (3 + 3) gives a bit offset of 10.
            member->SetBitOffset(bitOffset(resolveBasicType(field.base), offset, field.bits));
            setConstLocation(*member, offset / 8);
        } else {
            member->SetBitField(0);
            member->SetType(type);
            setConstLocation(*member, offset);
            // For now the member counts as an ordinary one with its raw offset. It is noted under
            // its type in case that type later proves to be a bit field.
            tables.pendingMembers.emplace(type, memberId);
        }
        registerMember(name, std::move(member), memberId, classId);
    }
}

// A bit-field type also fixes the members read before it that have its type.
void Ieee695DebugReader::bitFieldType(std::uint32_t id, std::uint32_t bits, std::uint32_t base,
                                      TypeBlockTables& tables) {
    // The bit-field type goes only into the block's table, not into the database; members get its
    // size and base type directly.
    tables.bitFields[id] = {bits, base};
    // Several members can share the type, so all entries under this id are corrected.
    const auto [first, last] = tables.pendingMembers.equal_range(id);
    for (auto it = first; it != last; ++it) {
        CVVariable* member = LoadDebugInfo::id2vari(it->second);
        // A member that cannot be found, or has no location to correct, is left alone.
        if (member == nullptr || member->GetLocation()->empty()) continue;
        CVLocation* where = member->GetLocation()->front();
        // This is still the offset as read from the file, which for a bit field counts bits. It
        // must be fetched before the location is overwritten with the byte offset.
        const std::uint32_t operand = where->GetOperand1();
        const std::uint32_t basic = resolveBasicType(base);
        member->SetBitField(1);
        member->SetBitSize(bits);
        member->SetBitOffset(bitOffset(basic, operand, bits));
        member->SetType(basic);
        where->SetOp(kOpConstU);
        where->SetOperand1(operand / 8);
        where->SetOperandCount(1);
    }
}

// Follows referenced types down to a built-in type. A chain that comes back
// to a type it passed would never end.
std::uint32_t Ieee695DebugReader::resolveBasicType(std::uint32_t id) const {
    std::unordered_set<std::uint32_t> passed;
    while (id > kLastBasicId) {
        // If 0x105 refers to 0x106 and that back to 0x105, the second insert of 0x105 fails and
        // the part is malformed.
        if (!passed.insert(id).second) throw Ieee695FormatError();
        const CVType* type = LoadDebugInfo::id2type(id);
        // A type that is not in the database ends the chain with 0.
        id = type ? type->GetRefType() : 0;
    }
    return id;
}

// Bits from the top of the base type down to the field's lowest bit. A field
// that does not fit its base, or a base of no known size, has no such
// offset.
std::uint32_t Ieee695DebugReader::bitOffset(std::uint32_t basicType, std::uint32_t offset,
                                            std::uint32_t bits) const {
    // No value here means that the size of the type is not known.
    const auto size = ieee695BasicSize(basicType);
    if (!size) throw Ieee695FormatError();
    const std::uint64_t width = std::uint64_t{*size} * 8;
    // Summed in 64 bits, so that a huge bit count from the file cannot wrap round and pass the
    // test below.
    const std::uint64_t used = std::uint64_t{offset % 8} + bits;
    // A field that fills its base exactly is allowed: 16 bits from bit 0 of a two-byte base give
    // offset 0.
    if (used > width) throw Ieee695FormatError();
    return static_cast<std::uint32_t>(width - used);
}

}  // namespace qel::core::loaders::ieee695
