// Structures, unions, classes and enumerations, registered before their
// children, and the enumerators of an enumeration.
#include <memory>

#include "core/debuginfo/cv_type_records.h"
#include "core/loaders/dwarf2/dwarf2_codes.h"
#include "core/loaders/dwarf2/dwarf2_entry_values.h"
#include "core/loaders/dwarf2/dwarf2_handlers.h"
#include "core/loaders/dwarf2/dwarf2_records.h"
#include "core/loaders/dwarf2/dwarf2_values.h"

namespace qel::core::loaders {

namespace {

using C = Dwarf2AttrClass;
namespace at = dw::at;

// Values gathered from one entry before its record is built. A field keeps its default when the
// entry lacks the attribute.
struct Aggregate {
    std::string_view name;
    std::uint32_t size = 0;
    std::uint32_t underlyingType = 0;  // an enumeration's type, when the producer gives it
};

// Reads a value for each spec, even the ones it drops, because the next value starts where this
// one ends. When an attribute is repeated, the last value wins.
Aggregate readAggregate(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, bool friendKnown) {
    Aggregate a;
    for (const Dwarf2AttrSpec& spec : specs) {
        switch (spec.attribute) {
        case at::sibling: case at::abstract_origin: entry::reference(s, spec.form); break;
        case at::name: a.name = entry::name(s, spec.form); break;
        case at::byte_size: a.size = entry::size(s, spec.form); break;
        case at::visibility: case at::start_scope: case at::accessibility:
            entry::unsignedConstant(s, spec.form);
            break;
        case at::decl_column: case at::decl_file: case at::decl_line: entry::constant(s, spec.form); break;
        case at::declaration: entry::flag(s, spec.form); break;
        case at::MIPS_linkage_name: entry::name(s, spec.form); break;
        case at::type: a.underlyingType = entry::reference(s, spec.form); break;
        case at::friend_:
            // Only unions pass friendKnown and read a friend as a reference. For the other kinds
            // the value falls through and is skipped by its form.
            if (friendKnown) {
                entry::reference(s, spec.form);
                break;
            }
            [[fallthrough]];
        default: entry::skip(s, spec.form); break;
        }
    }
    return a;
}

// Shared by the four public handlers below, which differ in kind, trace text and the treatment of
// friends. The values are read completely before the record is built, since name and size may come
// in either order.
bool aggregate(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t id, std::uint32_t kind,
               const char* memberTrace, bool friendKnown = false) {
    const Aggregate a = readAggregate(s, specs, friendKnown);
    auto record = std::make_unique<CVClassType>();
    record->SetKind(kind);
    record->SetSize(a.size);
    registerNamedType(s, std::move(record), a.name, id, memberTrace);
    // Enumerators arrive later as entries of their own, so id and signedness are left in the state
    // for Dwarf2_Enumerator. The next enumeration overwrites both.
    if (kind == TypeKind::kEnumeration) {
        // DWARF 2 gives an enumeration no type of its own; a producer that
        // does names a base type whose signed flag decides.
        const CVType* underlying = a.underlyingType ? dwarf2FindType(a.underlyingType) : nullptr;
        s.enumerationId = id;
        // An enumeration without a type, or with one that is not found, counts as unsigned.
        s.enumerationSigned = underlying != nullptr && underlying->IsSigned();
    }
    return true;
}

}  // namespace

bool Dwarf2_ClassType(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t id) {
    return aggregate(s, specs, id, TypeKind::kClass, "\tadd member type: ");
}

bool Dwarf2_StructureType(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t id) {
    return aggregate(s, specs, id, TypeKind::kStructure, "\tadd member structure type: ");
}

bool Dwarf2_UnionType(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t id) {
    return aggregate(s, specs, id, TypeKind::kUnion, "\tadd member type: ", true);
}

bool Dwarf2_EnumerationType(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t id) {
    return aggregate(s, specs, id, TypeKind::kEnumeration, "\tadd member type: ");
}

// Registers one enumerator as a constant member of the enumeration around it. The width of the
// value's form decides how it is extended to 32 bits.
bool Dwarf2_Enumerator(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t id) {
    const Dwarf2ScopeItem parent = dwarf2Parent(s);
    // The stored signedness holds only for the enumeration that set it, so the parent's offset
    // must match; otherwise values are taken as unsigned.
    const bool signedValues = parent.offset == s.enumerationId && s.enumerationSigned;
    std::string_view name;
    std::uint32_t value = 0;
    for (const Dwarf2AttrSpec& spec : specs) {
        switch (spec.attribute) {
        case at::sibling: entry::reference(s, spec.form); break;
        case at::name: name = entry::name(s, spec.form); break;
        case at::const_value:
            // One- and two-byte values take the signedness of the enumeration:
            // a value of 200 in one byte is 200 unless the enumeration is signed.
            if (spec.form == dw::form::data1) {
                // Signed, the byte 0xfe is extended to 0xfffffffe (-2); unsigned, it stays 254.
                value = signedValues ? static_cast<std::uint32_t>(s.info.s8()) : s.info.u8();
            } else if (spec.form == dw::form::data2) {
                const std::uint16_t word = s.info.u16();
                // The cast to int16_t makes the widening copy the sign bit: 0xfffe becomes
                // 0xfffffffe when signed and stays 65534 otherwise.
                value = signedValues ? static_cast<std::uint32_t>(static_cast<std::int16_t>(word)) : word;
            } else {
                // Other forms are first tried as a constant. A string or block is dropped and
                // leaves the value as it was, 0 unless an earlier attribute set it.
                std::int32_t constant = 0;
                if (Dwarf2_ReadConstant(s, spec.form, constant)) value = static_cast<std::uint32_t>(constant);
                else entry::drop(s, C::ConstantStringOrBlock, spec.form);
            }
            break;
        case at::decl_column: case at::decl_file: case at::decl_line: entry::constant(s, spec.form); break;
        default: entry::skip(s, spec.form); break;
        }
    }
    // This test waits until the attributes are read, so the cursor is past the values even when
    // nothing is registered.
    if (parent.tag != dw::tag::enumeration_type) return false;

    auto record = std::make_unique<CVMemberVariable>();
    // The enumeration is both the type of the constant and the parent it is listed under.
    record->SetType(parent.offset);
    record->SetParentType(parent.offset);
    record->SetConstValue(value);
    // The unique_ptr keeps the record until the add succeeds, so a refusal frees it. Releasing it
    // earlier would leak it on that path.
    if (!LoadDebugInfo::AddMemberVariable(cName(name), record.get(), id, parent.offset))
        throwRefused(dwarf2Text("Member varialbe '%s' in the offset[0x%x].", cName(name), id));
    record.release();
    Dwarf2_Trace("\tadd member variable: ");
    return true;
}

}  // namespace qel::core::loaders
