// Classes, structures, unions, enumerations with their enumerators, and the
// base classes of a class.
#include <string>

#include "core/debuginfo/cv_inherit_info.h"
#include "core/debuginfo/cv_type_records.h"
#include "core/loaders/dwarf1/dwarf1_handlers.h"
#include "core/loaders/dwarf1/dwarf1_location.h"
#include "core/loaders/dwarf1/dwarf1_pending.h"

namespace qel::core::loaders {

namespace {


// Turns class, structure, union, enumeration and inheritance entries into type database records,
// each type filed under the section offset of its entry. The class-like handlers and the
// enumeration handler share one attribute reader; an enumeration then walks its element list and
// files one constant member per enumerator. An enumeration whose parent entry is a class,
// structure or union becomes a member type of that parent. Member types and enumerators the
// database does not accept are offered to the pending records of the load state, and only a second
// refusal ends in an error. Inheritance entries need their parent registered or pending already.
bool isDwarf1ClassTag(std::uint32_t tag) {
    return tag == dw1::tag::class_type || tag == dw1::tag::structure_type || tag == dw1::tag::union_type;
}

// What one entry says of an aggregate. An attribute that is absent leaves its default: no name,
// size 0, an empty element list.
struct Dwarf1Aggregate {
    std::string_view name;
    std::uint32_t size = 0;
    std::span<const std::uint8_t> elements;
    // Section offset of the first element, past the list's length field; enumerator ids are
    // counted from here.
    std::uint64_t elementsAt = 0;
};

// Returning false from the callback leaves the value to be skipped by its form, so unknown
// attributes do not disturb the ones after them.
Dwarf1Aggregate readAggregate(Dwarf1State& s, std::uint32_t& sibling) {
    Dwarf1Aggregate a;
    SectionCursor& c = s.entry;
    Dwarf1_ReadAttributes(s, sibling, [&](std::uint32_t code) {
        switch (code) {
        case dw1::at::name | dw1::form::string: a.name = Dwarf1_ReadString(c); return true;
        case dw1::at::byte_size | dw1::form::data4: a.size = c.u32(); return true;
        case dw1::at::element_list | dw1::form::block4:
            // Taken before the block is read, because reading moves the cursor. The 4 steps over
            // the block's length: a length field at 0x120 puts the elements at 0x124.
            a.elementsAt = c.offset() + 4;
            a.elements = Dwarf1_ReadBlock4(c);
            return true;
        default: return false;
        }
    });
    return a;
}

// The common body of the three class-like handlers, which differ only in kind and trace text. The
// record goes into the current scope, as no scope is passed.
bool classLike(Dwarf1State& s, std::uint32_t entryOffset, std::uint32_t& sibling, std::uint32_t kind,
               const char* trace) {
    const Dwarf1Aggregate a = readAggregate(s, sibling);
    auto record = std::make_unique<CVClassType>();
    record->SetKind(kind);
    record->SetSize(a.size);
    dwarf1AddType(std::move(record), a.name, entryOffset, std::nullopt,
                  loadText("Type '%s' in the offset[0x%x].", dwarf1Name(a.name), entryOffset));
    Dwarf1_Trace(trace);
    return true;
}

// Each enumerator: its 4-byte value and its name, inside the element list.
void addEnumerators(Dwarf1State& s, const Dwarf1Aggregate& a, std::uint32_t enumId) {
    // The cursor spans the section from its start to the end of the list, so its offsets remain
    // section offsets and the loop stops where the list does. With no element list both numbers
    // are 0 and nothing is read.
    SectionCursor c(s.section.first(static_cast<std::size_t>(a.elementsAt + a.elements.size())), s.order);
    c.seek(a.elementsAt);
    while (!c.atEnd()) {
        // The id is the enumeration's id plus the distance into the list. For an enumeration at
        // 0x100 whose first enumerator is "RED" (4 value bytes, 4 name bytes), the ids are 0x100
        // and then 0x108.
        const auto id = static_cast<std::uint32_t>(enumId + (c.offset() - a.elementsAt));
        const std::uint32_t value = c.u32();
        const std::string_view name = c.cstring();
        auto record = std::make_unique<CVMemberVariable>();
        record->SetType(enumId);
        record->SetParentType(enumId);
        record->SetConstValue(value);
        const std::string text(name);
        // The database gets a bare pointer and owns the record only on success, hence the release
        // afterwards. On refusal the record is still held here and can move to the pending ones.
        if (LoadDebugInfo::AddMemberVariable(text.c_str(), record.get(), id, enumId)) {
            record.release();
            Dwarf1_Trace("\tadd member variable: ");
        } else if (Dwarf1_AddTempMemberVariable(s, name, std::move(record), id, enumId)) {
            Dwarf1_Trace("\tadd temp member variable: ");
        } else {
            dwarf1Refused(loadText("Member varialbe '%s' in the offset[0x%x].", dwarf1Name(a.name), enumId));
        }
    }
}

}  // namespace

bool Dwarf1_ClassType(Dwarf1State& s, std::uint32_t entryOffset, std::uint32_t, std::uint32_t& sibling) {
    return classLike(s, entryOffset, sibling, TypeKind::kClass, "\tadd class type: ");
}

bool Dwarf1_StructureType(Dwarf1State& s, std::uint32_t entryOffset, std::uint32_t, std::uint32_t& sibling) {
    return classLike(s, entryOffset, sibling, TypeKind::kStructure, "\tadd structure type: ");
}

bool Dwarf1_UnionType(Dwarf1State& s, std::uint32_t entryOffset, std::uint32_t, std::uint32_t& sibling) {
    return classLike(s, entryOffset, sibling, TypeKind::kUnion, "\tadd union type: ");
}

bool Dwarf1_EnumerationType(Dwarf1State& s, std::uint32_t entryOffset, std::uint32_t, std::uint32_t& sibling) {
    const Dwarf1Aggregate a = readAggregate(s, sibling);
    auto record = std::make_unique<CVClassType>();
    record->SetKind(TypeKind::kEnumeration);
    record->SetSize(a.size);
    // The entry stack decides the filing: a class, structure or union on top makes this a member
    // type, anything else or no parent an ordinary type.
    const Dwarf1EntryItem* parent = dwarf1Parent(s);
    if (parent && isDwarf1ClassTag(parent->tag)) {
        const std::string refusal = loadText("Member Type '%s' in the offset[0x%x].", dwarf1Name(a.name), entryOffset);
        // AddMemberType is called directly here, so the check that dwarf1AddType would make
        // against the fundamental type ids has to be made first.
        dwarf1CheckTypeId(entryOffset, refusal);
        if (LoadDebugInfo::AddMemberType(dwarf1Name(a.name), record.get(), entryOffset, parent->offset)) {
            record.release();
            Dwarf1_Trace("\tadd member type :");
        } else if (Dwarf1_AddTempMemberType(s, a.name, std::move(record), entryOffset, parent->offset)) {
            Dwarf1_Trace("\tadd temp member type :");
        } else {
            dwarf1Refused(refusal);
        }
    } else {
        dwarf1AddType(std::move(record), a.name, entryOffset, std::nullopt,
                      loadText("Type '%s' in the offset[0x%x].", dwarf1Name(a.name), entryOffset));
        Dwarf1_Trace("\tadd enum type: ");
    }
    // Comes after the enumeration itself is filed or pending, since each enumerator names it as
    // both type and parent.
    addEnumerators(s, a, entryOffset);
    return true;
}

bool Dwarf1_Inheritance(Dwarf1State& s, std::uint32_t entryOffset, std::uint32_t, std::uint32_t& sibling) {
    std::string_view name;
    std::uint32_t base = dw1::ft::void_, access = 0, isVirtual = 0;
    std::span<const std::uint8_t> location;
    SectionCursor& c = s.entry;
    Dwarf1_ReadAttributes(s, sibling, [&](std::uint32_t code) {
        // Access and virtuality are matched by name with the form ignored, as their presence alone
        // counts. Code 0x0248 has the name 0x0240 and sets access 3; returning false then has the
        // value skipped.
        switch (dw1::nameOf(code)) {
        case dw1::at::private_: access = 3; return false;
        case dw1::at::protected_: access = 2; return false;
        case dw1::at::public_: access = 1; return false;
        case dw1::at::virtual_: isVirtual = 1; return false;
        default: break;
        }
        switch (code) {
        case dw1::at::name | dw1::form::string: name = Dwarf1_ReadString(c); return true;
        case dw1::at::user_def_type | dw1::form::ref: base = c.u32(); return true;
        case dw1::at::location | dw1::form::block2: location = Dwarf1_ReadBlock2(c); return true;
        default: return false;
        }
    });
    const Dwarf1EntryItem& parent = dwarf1RequiredParent(s, entryOffset);
    CVType* derived = LoadDebugInfo::id2type(parent.offset);
    // The derived class may itself still be waiting among the pending member types, so both places
    // are searched before the entry is refused.
    if (derived == nullptr) derived = Dwarf1_FindTempMemberType(s, parent.offset);
    if (derived == nullptr) dwarf1Refused(loadText("Memer type '%s' in the offset[0x%x].", dwarf1Name(name), entryOffset));

    auto record = std::make_unique<CVInheritInfoImpl>();
    record->SetBaseType(base);
    record->SetAccessibility(access);
    record->SetVirtuality(isVirtual);
    if (!Dwarf1_ReadLocation(location, s.order, *record->GetLocation())) throwDwarf1AttributeError(entryOffset);
    // Only a class type keeps base classes (and frees them with itself).
    if (auto* cls = dynamic_cast<CVClassType*>(derived)) {
        // The class takes ownership here; for a type that is not a CVClassType the unique_ptr
        // frees the record instead. The offset is noted once per base, so a class with two bases
        // is noted twice.
        cls->AppendBaseClass(record.release());
        s.derivedClasses.push_back(parent.offset);
    }
    return true;
}

}  // namespace qel::core::loaders
