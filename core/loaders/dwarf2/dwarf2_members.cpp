// Data members (bit fields included) of structures, unions and classes, and
// the base classes of a class.
#include <memory>

#include "core/debuginfo/cv_inherit_info.h"
#include "core/debuginfo/cv_variable.h"
#include "core/loaders/dwarf2/dwarf2_codes.h"
#include "core/loaders/dwarf2/dwarf2_entry_values.h"
#include "core/loaders/dwarf2/dwarf2_handlers.h"
#include "core/loaders/dwarf2/dwarf2_location.h"
#include "core/loaders/dwarf2/dwarf2_records.h"
#include "core/loaders/dwarf2/dwarf2_values.h"

namespace qel::core::loaders {

namespace {

namespace at = dw::at;

// DW_OP_plus_uconst, the usual way to write a fixed member offset: the bytes 23 08 mean 8 bytes
// from the start of the object.
constexpr std::uint32_t kOpPlusUconst = 0x23;

// A member's location is an expression; a reference is read and dropped.
std::span<const std::uint8_t> memberLocation(Dwarf2State& s, std::uint32_t form) {
    std::span<const std::uint8_t> block;
    std::uint32_t ignored = 0;
    // The reference class is tried first. The empty span returned for it later decodes to a
    // location without steps, just as if the attribute were absent.
    if (Dwarf2_ReadReference(s, form, ignored)) return {};
    if (!Dwarf2_ReadBlock(s, form, block)) throwAttributeError(s.info.offset());
    return block;
}

void fill(Dwarf2State& s, std::span<const std::uint8_t> block, CVLocationList& steps, std::uint32_t id) {
    // No shared steps are passed here. An empty block succeeds with no steps, so a member without
    // a location is accepted, while a cut-off expression fails the load.
    if (!Dwarf2_ReadLocation(block, s.info.order(), steps))
        throwBadEntry(dwarf2Text("Failed to get the DW_AT code in the offset [0x%x].", id));
}

}  // namespace

// Collects the attributes into locals first and builds the record afterwards, so the result does
// not depend on their order in the abbreviation. Values the record does not use are still read,
// because the next entry starts right after the last one.
bool Dwarf2_Member(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t id) {
    std::string_view name;
    std::span<const std::uint8_t> location;
    std::int32_t bitOffset = 0, bitSize = 0, artificial = 0;
    bool bitField = false;
    // An entry without DW_AT_type keeps the void type.
    std::uint32_t access = 0, type = kVoidTypeId;
    for (const Dwarf2AttrSpec& spec : specs) {
        switch (spec.attribute) {
        case at::sibling: entry::reference(s, spec.form); break;
        case at::name: name = entry::name(s, spec.form); break;
        case at::byte_size: entry::constant(s, spec.form); break;
        case at::bit_offset: bitOffset = entry::constant(s, spec.form); break;
        case at::bit_size:
            bitSize = entry::constant(s, spec.form);
            // Set by the presence of the attribute, not by its value, so a bit size of 0 still
            // marks a bit field.
            bitField = true;
            break;
        case at::visibility: entry::unsignedConstant(s, spec.form); break;
        case at::accessibility: access = entry::unsignedConstant(s, spec.form); break;
        case at::artificial: artificial = entry::flag(s, spec.form); break;
        case at::data_member_location: location = memberLocation(s, spec.form); break;
        case at::decl_column: case at::decl_file: case at::decl_line: entry::constant(s, spec.form); break;
        case at::declaration: entry::flag(s, spec.form); break;
        case at::type: type = entry::reference(s, spec.form); break;
        default: entry::skip(s, spec.form); break;
        }
    }
    // The entry on top of the scope stack is the enclosing type; its offset serves as the type's
    // id in the lookups and calls below.
    const Dwarf2ScopeItem parent = dwarf2Parent(s);
    // Held by the `unique_ptr` until the database accepts it, so that each throw below frees the
    // record.
    auto record = std::make_unique<CVMemberVariable>();
    record->SetType(type);
    record->SetAccessibility(access);
    fill(s, location, *record->GetLocation(), id);
    record->SetArtificial(artificial);
    record->SetParentType(parent.offset);
    record->SetBitField(bitField ? 1 : 0);
    record->SetBitSize(static_cast<std::uint32_t>(bitSize));
    record->SetBitOffset(static_cast<std::uint32_t>(bitOffset));

    // A member that starts beyond the end of its structure would have the
    // debugger read memory that is not the structure's.
    const CVLocationList& steps = *record->GetLocation();
    // The check applies only when the owner is registered with a nonzero size and the location is
    // a single constant offset; other expressions cannot be judged without evaluating them. With
    // an owner of 8 bytes, offset 8 passes, as a trailing array without elements needs, and offset
    // 9 is refused.
    if (const CVType* owner = LoadDebugInfo::id2type(parent.offset);
        owner != nullptr && owner->GetSize() != 0 && steps.size() == 1 && steps[0]->GetOp() == kOpPlusUconst &&
        steps[0]->GetOperand1() > owner->GetSize())
        throwBadEntry(dwarf2Text("Member offset past its structure in the offset[0x%x].", id));

    if (!LoadDebugInfo::AddMemberVariable(cName(name), record.get(), id, parent.offset))
        throwRefused(dwarf2Text("Member varialbe '%s' in the offset[0x%x].", cName(name), id));
    // Ownership passes to the database only after it has accepted the record; releasing earlier
    // would leak the record on a refusal.
    record.release();
    Dwarf2_Trace("\tadd member variable: ");
    return true;
}

// Adds one base class to the type on top of the scope stack. Unlike a member, the record goes
// straight into the derived type's own list, so that type must already be registered under its
// offset.
bool Dwarf2_Inheritance(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t id) {
    std::span<const std::uint8_t> location;
    std::uint32_t access = 0, virtuality = 0, base = kVoidTypeId;
    for (const Dwarf2AttrSpec& spec : specs) {
        switch (spec.attribute) {
        case at::sibling: entry::reference(s, spec.form); break;
        case at::accessibility: access = entry::unsignedConstant(s, spec.form); break;
        case at::data_member_location: location = memberLocation(s, spec.form); break;
        case at::decl_column: case at::decl_file: case at::decl_line: entry::constant(s, spec.form); break;
        case at::type: base = entry::reference(s, spec.form); break;
        case at::virtuality: virtuality = entry::unsignedConstant(s, spec.form); break;
        default: entry::skip(s, spec.form); break;
        }
    }
    const Dwarf2ScopeItem parent = dwarf2Parent(s);
    CVType* derived = LoadDebugInfo::id2type(parent.offset);
    // A parent that is registered but has no base-class list is reported the same way as one that
    // is missing.
    if (derived == nullptr || derived->GetBaseClasses() == nullptr)
        throwNotFound(dwarf2Text("[Offset: 0x%x] Can't find the base class(ID=0x%x).", id, parent.offset));
    // A class that is its own base would make every member search endless.
    if (base == parent.offset) throwBadEntry(dwarf2Text("Class derived from itself in the offset[0x%x].", id));
    auto record = std::make_unique<CVInheritInfoImpl>();
    record->SetBaseType(base);
    record->SetVirtuality(virtuality);
    record->SetAccessibility(access);
    // Runs before the append, so a location that cannot be decoded leaves the derived class
    // unchanged.
    fill(s, location, *record->GetLocation(), id);
    // The derived class takes the raw pointer from here on. Bases are appended in the order of
    // their entries.
    derived->AppendBaseClass(record.release());
    // Pushed once per base, so a class with two bases appears twice in `derivedClasses`.
    s.derivedClasses.push_back(parent.offset);
    return true;
}

}  // namespace qel::core::loaders
