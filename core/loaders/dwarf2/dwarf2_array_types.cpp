// Arrays (one record per dimension, each the element of the one before) and
// function types.
#include <memory>
#include <optional>

#include "core/debuginfo/cv_type_records.h"
#include "core/loaders/dwarf2/dwarf2_codes.h"
#include "core/loaders/dwarf2/dwarf2_entry_values.h"
#include "core/loaders/dwarf2/dwarf2_handlers.h"
#include "core/loaders/dwarf2/dwarf2_records.h"
#include "core/loaders/dwarf2/dwarf2_values.h"

namespace qel::core::loaders {

namespace {

namespace at = dw::at;

// A bound is a constant; a reference (a bound computed at run time) is read
// and leaves the count as it stood.
std::optional<std::uint32_t> bound(Dwarf2State& s, std::uint32_t form) {
    // The unsigned read comes first and must leave the cursor in place when it refuses the form,
    // because the reference is then read from the same byte.
    std::uint32_t value = 0;
    if (Dwarf2_ReadUnsigned(s, form, value)) return value;
    entry::reference(s, form);
    return std::nullopt;
}

}  // namespace

// Registers the array before its dimensions are known, with the element type as its direct target.
// The subranges that follow fill in the count and, from the second one on, extend the chain.
bool Dwarf2_ArrayType(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t id) {
    std::string_view name;
    std::uint32_t strideBits = 0;
    // An array entry without a type attribute gets void as its element.
    std::uint32_t element = kVoidTypeId;
    for (const Dwarf2AttrSpec& spec : specs) {
        switch (spec.attribute) {
        case at::sibling: case at::abstract_origin: entry::reference(s, spec.form); break;
        case at::name: name = entry::name(s, spec.form); break;
        case at::ordering: case at::byte_size: case at::decl_column: case at::decl_file: case at::decl_line:
            entry::constant(s, spec.form);
            break;
        case at::visibility: case at::start_scope: case at::accessibility:
            entry::unsignedConstant(s, spec.form);
            break;
        case at::stride_size: strideBits = entry::size(s, spec.form); break;
        case at::declaration: entry::flag(s, spec.form); break;
        case at::type: element = entry::reference(s, spec.form); break;
        default: entry::skip(s, spec.form); break;
        }
    }
    auto record = std::make_unique<CVDerivedType>();
    record->SetKind(TypeKind::kArray);
    // The stride comes in bits and is stored in whole bytes: 32 gives 4, and a remainder is cut
    // off, so 12 gives 1.
    record->SetStride(strideBits / 8);
    record->SetRefType(element);
    // The plain pointer is taken while the unique_ptr still owns the record, because the state
    // needs it after release().
    CVType* first = record.get();
    if (!LoadDebugInfo::AddType(cName(name), first, id, kScopeNone))
        throwRefused(dwarf2Text("Type '%s' in the offset[0x%x].", cName(name), id));
    record.release();
    Dwarf2_Trace("\tadd type: ");
    noteChained(s, id);
    // These four values are the hand-over to Dwarf2_SubrangeType. The flag says that the next
    // subrange is the first dimension, which belongs to the array's own record and needs no new
    // one. They are set only after the add succeeded, so a refused array leaves the earlier state
    // untouched.
    s.arrayDimension = true;
    s.arrayId = id;
    s.arrayDimensionRecord = first;
    s.arrayElementType = element;
    return true;
}

// Adds one dimension to the current array. For int a[2][3] the first subrange sets the count 2 on
// the array's record; the second registers a record of 3 int and makes the first refer to it,
// giving 2 of (3 of int).
bool Dwarf2_SubrangeType(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t id) {
    std::string_view name;
    // Held in 64 bits so that adding 1 to the largest 32-bit bound does not wrap before the mask.
    // It stays 0 when no attribute gives a count.
    std::uint64_t count = 0;
    for (const Dwarf2AttrSpec& spec : specs) {
        switch (spec.attribute) {
        case at::sibling: case at::abstract_origin: case at::type: entry::reference(s, spec.form); break;
        case at::name: name = entry::name(s, spec.form); break;
        case at::byte_size: case at::decl_column: case at::decl_file: case at::decl_line:
            entry::constant(s, spec.form);
            break;
        case at::visibility: case at::accessibility: entry::unsignedConstant(s, spec.form); break;
        // The lower bound is consumed but not subtracted: bounds 1 to 10 give the count 11.
        case at::lower_bound: bound(s, spec.form); break;
        case at::upper_bound:
            // Every dimension counts from 0. An upper bound of 0xffffffff
            // (-1: an array of no elements) gives the count 0.
            if (const auto upper = bound(s, spec.form)) count = std::uint64_t{*upper} + 1;
            else count += 1;
            // An upper bound of 9 gives 10, and 0xffffffff + 1 = 0x100000000 is cut to 0. A
            // run-time bound adds 1 to the count so far, which is 1 if nothing set it before.
            count &= 0xFFFFFFFFu;
            break;
        case at::count:
            // Count and upper bound write the same variable, so the later of the two in the entry
            // decides.
            if (const auto n = bound(s, spec.form)) count = *n;
            break;
        case at::declaration: entry::flag(s, spec.form); break;
        default: entry::skip(s, spec.form); break;
        }
    }
    // A subrange belongs to the array entry around it; anywhere else it
    // would extend whatever array came last.
    const Dwarf2ScopeItem parent = dwarf2Parent(s);
    // The id is compared as well as the tag, because the state describes only the array entry read
    // last.
    if (parent.tag != dw::tag::array_type || parent.offset != s.arrayId || s.arrayDimensionRecord == nullptr)
        throwBadEntry(dwarf2Text("Subrange outside an array in the offset[0x%x].", id));

    if (s.arrayDimension) {
        CVType* array = LoadDebugInfo::id2type(parent.offset);
        if (array == nullptr)
            throwNotFound(dwarf2Text("[Offset: 0x%x] Can't find the type(ID=0x%x) for the array '%s'.", id,
                                     parent.offset, cName(name)));
        // The size of an array record is its number of elements, not bytes.
        array->SetSize(static_cast<std::uint32_t>(count));
        s.arrayDimensionRecord = array;
        s.arrayElementType = array->GetRefType();
    } else {
        auto next = std::make_unique<CVDerivedType>();
        // The new dimension starts from the record before it; name, count and element type are
        // then replaced. The element type comes from the state, since it belongs to the innermost
        // dimension.
        next->Assign(*s.arrayDimensionRecord);
        next->SetName(nullptr);
        next->SetSize(static_cast<std::uint32_t>(count));
        next->SetRefType(s.arrayElementType);
        CVType* record = next.get();
        if (!LoadDebugInfo::AddType("", record, id, kScopeNone))
            throwRefused(dwarf2Text("Type 'array' in the offset[0x%x].", id));
        next.release();
        // The previous dimension is linked only once the new record is registered. If the add is
        // refused, it still refers to the element type and not to an id without a record.
        s.arrayDimensionRecord->SetRefType(id);
        s.arrayDimensionRecord = record;
        noteChained(s, id);
        Dwarf2_Trace("\tadd type: array");
    }
    s.arrayDimension = false;
    return true;
}

// Registers a function type with its return type only. Without a type attribute it returns void,
// which is how DWARF describes such a function.
bool Dwarf2_SubroutineType(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t id) {
    std::string_view name;
    std::uint32_t returnType = kVoidTypeId;
    for (const Dwarf2AttrSpec& spec : specs) {
        switch (spec.attribute) {
        case at::sibling: case at::abstract_origin: entry::reference(s, spec.form); break;
        case at::name: name = entry::name(s, spec.form); break;
        case at::visibility: case at::accessibility: entry::unsignedConstant(s, spec.form); break;
        case at::prototyped: case at::declaration: entry::flag(s, spec.form); break;
        case at::address_class: case at::decl_column: case at::decl_file: case at::decl_line:
            entry::constant(s, spec.form);
            break;
        case at::type: returnType = entry::reference(s, spec.form); break;
        case at::MIPS_linkage_name: entry::name(s, spec.form); break;
        default: entry::skip(s, spec.form); break;
        }
    }
    auto record = std::make_unique<CVDerivedType>();
    record->SetKind(TypeKind::kFunction);
    record->SetReturnType(returnType);
    registerNamedType(s, std::move(record), name, id);
    return true;
}

}  // namespace qel::core::loaders
