// Base types, the modifiers of a type (const, volatile, pointer, reference,
// typedef, pointer to member) and the type entries that are read and dropped.
#include <memory>

#include "core/debuginfo/cv_type_records.h"
#include "core/loaders/dwarf2/dwarf2_base_type_names.h"
#include "core/loaders/dwarf2/dwarf2_codes.h"
#include "core/loaders/dwarf2/dwarf2_entry_values.h"
#include "core/loaders/dwarf2/dwarf2_handlers.h"
#include "core/loaders/dwarf2/dwarf2_records.h"

namespace qel::core::loaders {

namespace {

using C = Dwarf2AttrClass;
namespace at = dw::at;

// Ends of the range of encodings taken as signed, both included.
constexpr std::uint32_t kAteComplexFloat = 3, kAteSignedChar = 6;

// Pointers of address class 1 are two-byte (near) pointers.
std::uint32_t pointerSize(std::int32_t addressClass) { return addressClass == 1 ? 2 : 4; }

// const and volatile: only the type they qualify.
bool qualifier(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t id, std::uint32_t kind,
               const char* what) {
    // A qualifier without a type attribute qualifies void, as in const void.
    std::uint32_t type = kVoidTypeId;
    for (const Dwarf2AttrSpec& spec : specs) {
        switch (spec.attribute) {
        case at::sibling: entry::reference(s, spec.form); break;
        case at::type: type = entry::reference(s, spec.form); break;
        default: entry::skip(s, spec.form); break;
        }
    }
    // Each qualifier is a record of its own that refers to the next type. For const volatile int,
    // two such records are chained before int is reached.
    auto record = std::make_unique<CVModifierType>();
    record->SetKind(kind);
    record->SetRefType(type);
    registerUnnamedType(s, std::move(record), id, what);
    noteChained(s, id);
    return true;
}

// Shared by pointers and references, which differ only in kind and trace text. The record holds
// the id of the target type and does not look the type up here.
bool pointerLike(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t id, std::uint32_t kind,
                 const char* what) {
    // DWARF writes void* as a pointer entry without a type, so void is the default and not an
    // error.
    std::uint32_t type = kVoidTypeId;
    // Without the attribute the class stays 0 and the pointer is four bytes wide.
    std::int32_t addressClass = 0;
    for (const Dwarf2AttrSpec& spec : specs) {
        switch (spec.attribute) {
        case at::sibling: entry::reference(s, spec.form); break;
        case at::address_class: addressClass = entry::constant(s, spec.form); break;
        case at::type: type = entry::reference(s, spec.form); break;
        default: entry::skip(s, spec.form); break;
        }
    }
    auto record = std::make_unique<CVModifierType>();
    record->SetKind(kind);
    record->SetRefType(type);
    record->SetAddressClass(static_cast<std::uint32_t>(addressClass));
    // The size follows from the address class alone: class 1 gives 2, any other value 4. A byte
    // size in the entry is skipped with the unknown attributes.
    record->SetSize(pointerSize(addressClass));
    registerUnnamedType(s, std::move(record), id, what);
    noteChained(s, id);
    return true;
}

// The attributes a dropped type entry may carry, each read by its class.
void readDropped(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs) {
    for (const Dwarf2AttrSpec& spec : specs) {
        switch (spec.attribute) {
        case at::sibling: case at::abstract_origin: case at::type: entry::reference(s, spec.form); break;
        case at::name: entry::name(s, spec.form); break;
        case at::byte_size: case at::decl_column: case at::decl_file: case at::decl_line:
            entry::constant(s, spec.form);
            break;
        case at::visibility: case at::start_scope: case at::accessibility:
            entry::unsignedConstant(s, spec.form);
            break;
        case at::declaration: entry::flag(s, spec.form); break;
        // These may be a constant or a block, depending on the producer, so both classes are
        // accepted.
        case at::string_length: case at::segment: entry::drop(s, C::ConstantOrBlock, spec.form); break;
        default: entry::skip(s, spec.form); break;
        }
    }
}

}  // namespace

// Builds a base type from three independent sources: the name gives the kind, the byte size the
// width and the encoding the signed flag. They are combined after the loop because the attributes
// may come in any order.
bool Dwarf2_BaseType(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t id) {
    std::string_view name;
    std::uint32_t size = 0;
    std::int32_t encoding = 0;
    for (const Dwarf2AttrSpec& spec : specs) {
        switch (spec.attribute) {
        case at::sibling: entry::reference(s, spec.form); break;
        case at::name: name = entry::name(s, spec.form); break;
        case at::byte_size: size = entry::size(s, spec.form); break;
        // Bit offset and bit size are read to keep the cursor in step, but the record does not
        // hold them.
        case at::bit_offset: case at::bit_size: entry::constant(s, spec.form); break;
        case at::encoding: encoding = entry::constant(s, spec.form); break;
        default: entry::skip(s, spec.form); break;
        }
    }
    // A name missing from the table gives kOther; the type is still registered with its size and
    // signedness.
    std::uint32_t kind = Dwarf2_BaseTypeKind(name);
    // The size overrules the name for floating types: a "double" or "long double" of 4 bytes
    // becomes a float, while one of 8 bytes keeps its kind.
    if ((kind == TypeKind::kDouble || kind == TypeKind::kLongDouble) && size == 4) kind = TypeKind::kFloat;
    // Encodings 3 to 6 count as signed, which takes in floating types as well as signed integers.
    // Encoding 5 (signed) gives true; 7 and 8 (unsigned and unsigned char) give false, as does 0,
    // the value left when the attribute is missing.
    const bool isSigned = encoding >= static_cast<std::int32_t>(kAteComplexFloat) &&
                          encoding <= static_cast<std::int32_t>(kAteSignedChar);
    registerNamedType(s, std::make_unique<CVBaseType>(kind, size, isSigned), name, id);
    return true;
}

bool Dwarf2_ConstType(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t id) {
    return qualifier(s, specs, id, TypeKind::kConst, "const");
}

bool Dwarf2_VolatileType(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t id) {
    return qualifier(s, specs, id, TypeKind::kVolatile, "volatile");
}

bool Dwarf2_PointerType(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t id) {
    return pointerLike(s, specs, id, TypeKind::kPointer, "pointer");
}

bool Dwarf2_ReferenceType(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t id) {
    return pointerLike(s, specs, id, TypeKind::kReference, "reference");
}

// Registers the new name as a record that refers to the aliased type, so the alias stays distinct
// from its target. No size is set on the record here.
bool Dwarf2_Typedef(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t id) {
    std::string_view name;
    // Stays void when the entry names no type, as for a typedef of void.
    std::uint32_t type = kVoidTypeId;
    for (const Dwarf2AttrSpec& spec : specs) {
        switch (spec.attribute) {
        case at::sibling: case at::abstract_origin: entry::reference(s, spec.form); break;
        case at::name: name = entry::name(s, spec.form); break;
        case at::visibility: case at::start_scope: case at::accessibility:
            entry::unsignedConstant(s, spec.form);
            break;
        case at::decl_column: case at::decl_file: case at::decl_line: entry::constant(s, spec.form); break;
        case at::declaration: entry::flag(s, spec.form); break;
        case at::type: type = entry::reference(s, spec.form); break;
        default: entry::skip(s, spec.form); break;
        }
    }
    auto record = std::make_unique<CVModifierType>();
    record->SetKind(TypeKind::kTypedef);
    record->SetRefType(type);
    registerNamedType(s, std::move(record), name, id);
    noteChained(s, id);
    return true;
}

// Needs two type ids, the type of the member and the class it belongs to, and therefore uses a
// CVDerivedType where plain pointers use a CVModifierType.
bool Dwarf2_PtrToMemberType(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t id) {
    std::uint32_t type = kVoidTypeId;
    // Stays 0 when the entry does not name a class.
    std::uint32_t containing = 0;
    std::int32_t addressClass = 0;
    for (const Dwarf2AttrSpec& spec : specs) {
        switch (spec.attribute) {
        case at::sibling: case at::abstract_origin: entry::reference(s, spec.form); break;
        // The name is consumed and dropped, as the record is registered without one.
        case at::name: entry::name(s, spec.form); break;
        case at::visibility: entry::unsignedConstant(s, spec.form); break;
        case at::containing_type: containing = entry::reference(s, spec.form); break;
        case at::address_class: addressClass = entry::constant(s, spec.form); break;
        case at::decl_column: case at::decl_file: case at::decl_line: entry::constant(s, spec.form); break;
        case at::declaration: entry::flag(s, spec.form); break;
        case at::type: type = entry::reference(s, spec.form); break;
        // The rule for finding the member from an object is read past and not kept.
        case at::use_location: entry::drop(s, C::ConstantOrBlock, spec.form); break;
        default: entry::skip(s, spec.form); break;
        }
    }
    auto record = std::make_unique<CVDerivedType>();
    record->SetKind(TypeKind::kPointerToMember);
    record->SetAddressClass(static_cast<std::uint32_t>(addressClass));
    record->SetRefType(type);
    record->SetMemberClass(containing);
    // Sized by the same rule as a plain pointer: 2 bytes for address class 1, otherwise 4.
    record->SetSize(pointerSize(addressClass));
    registerUnnamedType(s, std::move(record), id, "pointer to member");
    noteChained(s, id);
    return true;
}

// This handler and the three after it consume the values and register nothing, so the id goes
// unused and a type that refers to such an entry gets no record from here. They still return true.
bool Dwarf2_StringType(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t) {
    readDropped(s, specs);
    return true;
}
bool Dwarf2_SetType(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t) {
    readDropped(s, specs);
    return true;
}
bool Dwarf2_FileType(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t) {
    readDropped(s, specs);
    return true;
}
bool Dwarf2_PackedType(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t) {
    readDropped(s, specs);
    return true;
}

}  // namespace qel::core::loaders
