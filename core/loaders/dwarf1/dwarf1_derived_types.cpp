// Pointers, references, typedefs, function types, pointers to members,
// strings and arrays.
#include <vector>

#include "core/debuginfo/cv_type_records.h"
#include "core/loaders/dwarf1/dwarf1_handlers.h"

namespace qel::core::loaders {

namespace {


// Builds the records for types made out of other types, each filed under its entry's section
// offset and pointing at the other type by id. The single-record handlers gather their attributes
// through one shared reader and then file a modifier or derived record. An array entry is
// different: its subscript block is parsed into a list of dimensions, and each dimension becomes a
// record that refers to the next, the last one to the element type. String entries are skipped
// without a record.
struct DerivedEntry {
    std::string_view name;
    std::uint32_t type = dw1::ft::void_;
    std::uint32_t containing = dw1::ft::void_;
};

// The attributes the single-record handlers share: the name, the type
// group and, for pointers to members, the containing type.
DerivedEntry readDerived(Dwarf1State& s, std::uint32_t& sibling, bool named, bool containing) {
    // Both type ids start as void, so an entry that names no type still gives a complete record.
    DerivedEntry e;
    SectionCursor& c = s.entry;
    Dwarf1_ReadAttributes(s, sibling, [&](std::uint32_t code) {
        // Tried first and for every entry kind; it fills in the type when the code is one of the
        // type attributes. What none of the tests takes is skipped by its form.
        if (Dwarf1_ReadTypeAttribute(c, code, e.type)) return true;
        if (named && code == (dw1::at::name | dw1::form::string)) {
            e.name = Dwarf1_ReadString(c);
            return true;
        }
        if (containing && code == (dw1::at::containing_type | dw1::form::ref)) {
            e.containing = c.u32();
            return true;
        }
        return false;
    });
    return e;
}

// Files a record that only wraps another type: pointer, reference or typedef. The caller formats
// the refusal text, since only it knows how to describe the entry.
void addModifier(std::uint32_t kind, std::uint32_t size, std::uint32_t ref, std::string_view name, std::uint32_t id,
                 eScope scope, const std::string& refusal) {
    auto record = std::make_unique<CVModifierType>();
    record->SetKind(kind);
    record->SetSize(size);
    record->SetRefType(ref);
    dwarf1AddType(std::move(record), name, id, scope, refusal);
}

// One array dimension: the id its record is filed under and its number of elements, 0 when that is
// not a constant.
struct Dimension {
    std::uint32_t id;
    std::uint32_t count;
};

// One bound of a subscript item: a constant, or an expression that is read
// and not evaluated (its dimension then counts 0 elements).
std::optional<std::uint32_t> readBound(SectionCursor& c, bool constant) {
    if (constant) return c.u32();
    // The block is read only to move the cursor past it; without this the next bound would be read
    // from inside the expression.
    Dwarf1_ReadBlock2(c);
    return std::nullopt;
}

// The subscript data, parsed inside its block; the element type comes from
// the FMT_ET item, which ends the data.
void readSubscripts(SectionCursor& entry, std::vector<Dimension>& dimensions, std::uint32_t& element) {
    // The length is read by hand, not through Dwarf1_ReadBlock2, because the section offset of the
    // data is needed for the dimension ids.
    const std::uint16_t length = entry.u16();
    const std::uint64_t start = entry.offset();
    // The entry cursor leaves the block before it is parsed, so the next attribute is found
    // wherever the parsing stops.
    entry.skip(length);
    // Ends at the block's end but starts at the section's beginning, so that offsets read from it
    // are section offsets and serve as ids.
    SectionCursor c(entry.at(0, start + length), entry.order());
    c.seek(start);
    for (;;) {
        const std::uint8_t format = c.u8();
        // The offset just after the format byte, different for each item of the block. With
        // constant bounds and an FT index an item takes 1 + 2 + 4 + 4 = 11 bytes, so items at
        // 0x200 and 0x20B get the ids 0x201 and 0x20C.
        const auto id = static_cast<std::uint32_t>(c.offset());
        if (format == dw1::fmt::et) {
            // The element type is stored as an ordinary attribute, code first, so the shared type
            // reader can decode it. A code that is no type attribute is an error.
            const std::uint32_t code = c.u16();
            if (!Dwarf1_ReadTypeAttribute(c, code, element)) throwDwarf1AttributeError(c.offset());
            return;
        }
        if (format > dw1::fmt::last_bounded) throwDwarf1AttributeError(id);
        // Bit 2: the index type is a reference, not an FT code; bit 1: the
        // low bound is an expression; bit 0: the high bound is.
        c.skip(format & 4 ? 4 : 2);
        // Only steps over the low bound; the count comes from the high one.
        readBound(c, (format & 2) == 0);
        const std::optional<std::uint32_t> high = readBound(c, (format & 1) == 0);
        // The high bound is inclusive: int a[3][4] has high bounds 2 and 3 and gives counts 3 and
        // 4. A high bound of 0xFFFFFFFF wraps to 0 elements.
        dimensions.push_back({id, high ? *high + 1 : 0});
    }
}

}  // namespace

bool Dwarf1_PointerType(Dwarf1State& s, std::uint32_t entryOffset, std::uint32_t, std::uint32_t& sibling) {
    const DerivedEntry e = readDerived(s, sibling, false, false);
    // Pointers are 4 bytes, have no name and belong to no scope; they are found by id alone.
    addModifier(TypeKind::kPointer, 4, e.type, {}, entryOffset, kScopeNone,
                loadText("Type 'pointer' in the offset[0x%x].", entryOffset));
    Dwarf1_Trace("\tadd pointer type:");
    return true;
}

bool Dwarf1_ReferenceType(Dwarf1State& s, std::uint32_t entryOffset, std::uint32_t, std::uint32_t& sibling) {
    const DerivedEntry e = readDerived(s, sibling, false, false);
    addModifier(TypeKind::kReference, 4, e.type, {}, entryOffset, kScopeNone,
                loadText("Type 'reference' in the offset[0x%x].", entryOffset));
    Dwarf1_Trace("\tadd reference type:");
    return true;
}

bool Dwarf1_Typedef(Dwarf1State& s, std::uint32_t entryOffset, std::uint32_t, std::uint32_t& sibling) {
    const DerivedEntry e = readDerived(s, sibling, true, false);
    // A typedef is global wherever it is declared.
    addModifier(TypeKind::kTypedef, 0, e.type, e.name, entryOffset, kScopeGlobal,
                loadText("Type '%s' in the offset[0x%x].", dwarf1Name(e.name), entryOffset));
    Dwarf1_Trace("\tadd typedef type: ");
    return true;
}

bool Dwarf1_SubroutineType(Dwarf1State& s, std::uint32_t entryOffset, std::uint32_t, std::uint32_t& sibling) {
    const DerivedEntry e = readDerived(s, sibling, true, false);
    // Only the return type is set here; the entry's other attributes, apart from the name, are
    // skipped.
    auto record = std::make_unique<CVDerivedType>();
    record->SetKind(TypeKind::kFunction);
    record->SetReturnType(e.type);
    dwarf1AddType(std::move(record), e.name, entryOffset, std::nullopt,
                  loadText("Type '%s' in the offset[0x%x].", dwarf1Name(e.name), entryOffset));
    Dwarf1_Trace("\tadd function type: ");
    return true;
}

bool Dwarf1_PtrToMemberType(Dwarf1State& s, std::uint32_t entryOffset, std::uint32_t, std::uint32_t& sibling) {
    const DerivedEntry e = readDerived(s, sibling, true, true);
    auto record = std::make_unique<CVDerivedType>();
    record->SetKind(TypeKind::kPointerToMember);
    record->SetSize(4);
    record->SetRefType(e.type);
    // Two ids are kept: the type of the member pointed to, and the class it belongs to.
    record->SetMemberClass(e.containing);
    dwarf1AddType(std::move(record), e.name, entryOffset, kScopeNone,
                  loadText("Type '%s' in the offset[0x%x].", dwarf1Name(e.name), entryOffset));
    Dwarf1_Trace("\tadd pointer to member type: ");
    return true;
}

bool Dwarf1_StringType(Dwarf1State& s, std::uint32_t entryOffset, std::uint32_t entryEnd, std::uint32_t& sibling) {
    return Dwarf1_SkipEntry(s, entryOffset, entryEnd, sibling);
}

// Reads all attributes before filing anything, because name, stride and subscripts may come in any
// order and the records need all three.
bool Dwarf1_ArrayType(Dwarf1State& s, std::uint32_t entryOffset, std::uint32_t, std::uint32_t& sibling) {
    std::string_view name;
    std::uint32_t strideBits = 0;
    std::uint32_t element = dw1::ft::void_;
    std::vector<Dimension> dimensions;
    SectionCursor& c = s.entry;
    Dwarf1_ReadAttributes(s, sibling, [&](std::uint32_t code) {
        switch (code) {
        case dw1::at::name | dw1::form::string: name = Dwarf1_ReadString(c); return true;
        case dw1::at::stride_size | dw1::form::data4: strideBits = c.u32(); return true;
        case dw1::at::subscr_data | dw1::form::block2:
            // A repeated subscript attribute replaces the earlier dimensions instead of adding to
            // them.
            dimensions.clear();
            readSubscripts(c, dimensions, element);
            return true;
        default:
            if (dw1::nameOf(code) == dw1::at::subscr_data) throwDwarf1AttributeError(c.offset());
            return false;
        }
    });
    // Without dimensions the array is still one record, of no elements,
    // under its own offset.
    if (dimensions.empty()) dimensions.push_back({entryOffset, 0});
    // Other entries refer to the array by its entry offset, so the outermost dimension gives up
    // its own id for that one.
    dimensions.front().id = entryOffset;

    CVDerivedType dimension;
    dimension.SetKind(TypeKind::kArray);
    // The stride comes in bits and is kept in whole bytes: 256 becomes 32. Every dimension is
    // copied from this record and carries the same stride.
    dimension.SetStride(strideBits >> 3);
    for (std::size_t i = 0; i < dimensions.size(); ++i) {
        auto record = std::make_unique<CVDerivedType>(dimension);
        record->SetSize(dimensions[i].count);
        // Links the chain. For int a[3][4] the first record has 3 elements and refers to 0x20C;
        // the record filed as 0x20C has 4 and refers to int.
        record->SetRefType(i + 1 < dimensions.size() ? dimensions[i + 1].id : element);
        if (i == 0) {
            dwarf1AddType(std::move(record), name, entryOffset, std::nullopt,
                          loadText("Type 'array(%s)' in the offset[0x%x].", dwarf1Name(name), entryOffset));
            Dwarf1_Trace("\tadd array type: ");
        } else {
            // Inner dimensions have no name, and a refusal reports the offset of the whole entry,
            // not the dimension's id.
            dwarf1AddType(std::move(record), {}, dimensions[i].id, std::nullopt,
                          loadText("Type 'array' in the offset[0x%x].", entryOffset));
        }
    }
    return true;
}

}  // namespace qel::core::loaders
