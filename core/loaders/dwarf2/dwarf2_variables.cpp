// Variables (global, file-local, local, static members and their
// definitions), formal parameters and the unspecified parameters of a
// variadic function.
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/debuginfo/cv_function.h"
#include "core/debuginfo/cv_type_records.h"
#include "core/loaders/dwarf2/dwarf2_codes.h"
#include "core/loaders/dwarf2/dwarf2_entry_values.h"
#include "core/loaders/dwarf2/dwarf2_handlers.h"
#include "core/loaders/dwarf2/dwarf2_location.h"
#include "core/loaders/dwarf2/dwarf2_read_ahead.h"
#include "core/loaders/dwarf2/dwarf2_reader.h"
#include "core/loaders/dwarf2/dwarf2_records.h"

namespace qel::core::loaders {

namespace {

using C = Dwarf2AttrClass;
namespace at = dw::at;

// A variable the compiler kept only as its value (DW_AT_const_value and no
// location) gets a location that is that value: it is found by its name
// and shown with its value, never at an address.
void fillLocation(Dwarf2State& s, const entry::Location& location, const std::optional<std::uint64_t>& value,
                  CVVariable& record, std::uint32_t id) {
    // A location attribute wins over a constant: the value becomes the single step only when no
    // location was read. It is split into two 32-bit operands, low half first, so 0x100000002 is
    // stored as 2 and 1.
    if (location.empty() && value) {
        LocationStep step;
        step.operation = kLocationValue;
        step.operand1 = static_cast<std::uint32_t>(*value);
        step.operand2 = static_cast<std::uint32_t>(*value >> 32);
        step.operandCount = 2;
        appendLocationSteps({step}, *record.GetLocation(), &s.sharedSteps);
        return;
    }
    if (location.isList) {
        Dwarf2_ReadLocationSpans(s, location.listOffset, *record.GetLocation());
        return;
    }
    if (!Dwarf2_ReadLocation(location.block, s.info.order(), *record.GetLocation(), &s.sharedSteps))
        throwBadEntry(dwarf2Text("Failed to get the DW_AT code in the offset [0x%x].", id));
}

std::optional<std::uint64_t> keptValue(const CVVariable& record) {
    // Undoes the split made by fillLocation, so a kept constant can pass from one record to
    // another. The high half is widened to 64 bits before the shift, and the shift binds tighter
    // than the OR: high 1 and low 2 give 0x100000002.
    const auto kept = locationValue(record.GetLocation());
    if (!kept) return std::nullopt;
    return std::uint64_t{kept->high} << 32 | kept->low;
}

// "Outer::Inner::" in front of a static member's name, from the classes it
// is nested in. The chain is bounded and may not return to a class.
std::string qualified(const CVVariable& declaration, std::string name, std::uint32_t id, std::string_view own) {
    // Holds the classes already passed. Meeting one again, or passing more than kDwarf2MaxDepth of
    // them, ends the walk with an error, so a malformed chain can't loop forever.
    std::set<std::uint32_t> seen;
    // The walk goes from the innermost class outwards and ends at parent id 0. As each name is put
    // in front, `x` in Inner in Outer becomes `Inner::x` and then `Outer::Inner::x`.
    for (std::uint32_t cls = declaration.GetParentType(); cls != 0;) {
        if (!seen.insert(cls).second || seen.size() > kDwarf2MaxDepth)
            throwBadEntry(dwarf2Text("Class chain refers back to itself in the offset[0x%x].", id));
        const CVType* type = dwarf2FindType(cls);
        if (type == nullptr)
            throwNotFound(dwarf2Text("[Offset: 0x%x] Can't find the parent class(ID=0x%x) of the variable '%s'.", id,
                                     cls, cName(own)));
        name = std::string(type->GetName() ? type->GetName() : "") + "::" + name;
        cls = type->GetParentType();
    }
    return name;
}

// The declaration or abstract instance `other` of the entry `id`, which may
// come later in the unit.
const CVVariable& referencedVariable(Dwarf2State& s, std::uint32_t other, std::uint32_t id, const char* format,
                                     std::string_view name) {
    // The referenced entry is read first and looked up only if that succeeds; a failed read and a
    // failed lookup end in the same error.
    const CVVariable* found = Dwarf2_ReadReferenced(s, other, id) ? dwarf2FindVariable(other) : nullptr;
    if (found == nullptr) throwNotFound(dwarf2Text(format, id, other, cName(name)));
    return *found;
}

// Hands the record over on success only: until release() the unique_ptr still owns it, so a
// refusal frees it while the exception unwinds. Without a scope, the overload that takes none is
// called.
void addVariable(std::unique_ptr<CVVariable> record, const char* name, std::uint32_t id,
                 std::optional<eScope> scope, const char* trace) {
    const bool ok = scope ? LoadDebugInfo::AddVariable(name, record.get(), id, *scope)
                          : LoadDebugInfo::AddVariable(name, record.get(), id);
    if (!ok) throwRefused(dwarf2Text("Variable '%s' in the offset[0x%x].", name, id));
    record.release();
    Dwarf2_Trace(trace);
}

}  // namespace

// Collects the attribute values first and builds the record afterwards, because attributes may
// come in any order while the record depends on whether a specification or abstract origin is
// among them. The result becomes a class member when the enclosing scope is a class, otherwise a
// variable.
bool Dwarf2_Variable(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t id) {
    std::string_view name;
    entry::Location location;
    std::optional<std::uint64_t> value;
    std::uint32_t abstractOrigin = 0, specification = 0, access = 0, type = kVoidTypeId;
    std::int32_t external = 0;
    bool hasExternal = false, hasType = false;
    // Each case reads its value even where the result is dropped: values lie one after the other,
    // so an attribute left unread would make the next one start at the wrong position.
    for (const Dwarf2AttrSpec& spec : specs) {
        switch (spec.attribute) {
        case at::sibling: entry::reference(s, spec.form); break;
        case at::location: location = entry::location(s, spec.form); break;
        case at::name: name = entry::name(s, spec.form); break;
        case at::visibility: case at::start_scope: entry::unsignedConstant(s, spec.form); break;
        case at::const_value: value = entry::constValue(s, spec.form); break;
        case at::abstract_origin: abstractOrigin = entry::reference(s, spec.form); break;
        case at::accessibility: access = entry::unsignedConstant(s, spec.form); break;
        case at::decl_column: case at::decl_file: case at::decl_line: entry::constant(s, spec.form); break;
        case at::declaration: entry::flag(s, spec.form); break;
        case at::external:
            external = entry::flag(s, spec.form);
            // Remembered apart from the value, since an absent flag and a flag of 0 are treated
            // differently for a definition.
            hasExternal = true;
            break;
        case at::segment: entry::drop(s, C::ConstantOrBlock, spec.form); break;
        case at::specification: specification = entry::reference(s, spec.form); break;
        case at::type:
            type = entry::reference(s, spec.form);
            hasType = true;
            break;
        case at::MIPS_linkage_name: entry::name(s, spec.form); break;
        default: entry::skip(s, spec.form); break;
        }
    }

    auto record = std::make_unique<CVVariableImpl>();
    std::string fullName(cName(name));
    // A specification takes precedence when an entry has both references; the abstract origin is
    // then ignored.
    if (specification != 0) {
        const CVVariable& declaration = referencedVariable(
            s, specification, id, "[Offset: 0x%x] Can't find the specification variable(ID=0x%x) for '%s'.", name);
        record->Assign(declaration);
        // With no external attribute the flag assigned from the declaration must stay, not be
        // reset to the default 0.
        if (hasExternal) record->SetExternal(external);
        // A definition completes its declaration's type: the array declared
        // without a size gets the size it is defined with.
        if (hasType) record->SetType(type);
        // The registered name is built from the declaration's name and its classes; the entry's
        // own name is passed only for the error text.
        fullName = qualified(declaration, declaration.GetName() ? declaration.GetName() : "", id, name);
    } else if (abstractOrigin != 0) {
        const CVVariable& abstract = referencedVariable(
            s, abstractOrigin, id, "[Offset: 0x%x] Can't find the abstract variable(ID=0x%x) for the variable'%s'.", name);
        record->Assign(abstract);
        fullName = abstract.GetName() ? abstract.GetName() : "";
    } else {
        record->SetType(type);
        record->SetAccessibility(access);
        record->SetExternal(external);
    }
    const Dwarf2ScopeItem parent = dwarf2Parent(s);
    // The copied steps belong to the earlier record; this one gets its own.
    // An instance with no place of its own keeps the value of the one it
    // copies. A static member declared in its class is looked up as a
    // member, by the offset its location gives, and keeps none.
    if (isClassTag(parent.tag)) value.reset();
    else if (location.empty() && !value) value = keptValue(*record);
    // Must follow keptValue, which reads the steps removed here. fillLocation then writes the
    // entry's location or, failing that, the constant.
    record->GetLocation()->clear();
    fillLocation(s, location, value, *record, id);

    if (isClassTag(parent.tag)) {
        auto member = std::make_unique<CVMemberVariable>(*record);
        record.reset();
        // Set whatever the entry or its declaration said about linkage.
        member->SetExternal(1);
        if (!LoadDebugInfo::AddMemberVariable(fullName.c_str(), member.get(), id, parent.offset))
            throwRefused(dwarf2Text("Member varialbe '%s' in the offset[0x%x].", fullName.c_str(), id));
        member.release();
        Dwarf2_Trace("\tadd member variable: ");
        return true;
    }
    // The location is tested before linkage: an external variable with an empty location goes to
    // kScopeNone, not to kScopeGlobal. One that has a location and isn't external is added without
    // a given scope.
    if (record->GetLocation()->empty())
        addVariable(std::move(record), fullName.c_str(), id, kScopeNone, "\tadd no scope variable: ");
    else if (record->IsExternal()) addVariable(std::move(record), fullName.c_str(), id, kScopeGlobal, "\tadd global variable: ");
    else addVariable(std::move(record), fullName.c_str(), id, std::nullopt, "\tadd variable: ");
    return true;
}

bool Dwarf2_FormalParameter(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t id) {
    std::string_view name;
    entry::Location location;
    std::optional<std::uint64_t> value;
    std::uint32_t abstractOrigin = 0, type = kVoidTypeId;
    std::int32_t artificial = 0;
    for (const Dwarf2AttrSpec& spec : specs) {
        switch (spec.attribute) {
        case at::sibling: case at::default_value: entry::reference(s, spec.form); break;
        case at::location: location = entry::location(s, spec.form); break;
        case at::const_value: value = entry::constValue(s, spec.form); break;
        case at::name: name = entry::name(s, spec.form); break;
        case at::is_optional: case at::variable_parameter: entry::flag(s, spec.form); break;
        case at::abstract_origin: abstractOrigin = entry::reference(s, spec.form); break;
        case at::artificial: artificial = entry::flag(s, spec.form); break;
        case at::decl_column: case at::decl_file: case at::decl_line: entry::constant(s, spec.form); break;
        case at::segment: entry::drop(s, C::ConstantOrBlock, spec.form); break;
        case at::type: type = entry::reference(s, spec.form); break;
        default: entry::skip(s, spec.form); break;
        }
    }
    // Looked at only after the loop, so that the attribute values are consumed even when the entry
    // gives no record.
    const Dwarf2ScopeItem parent = dwarf2Parent(s);
    // Function types carry no parameter records.
    if (parent.tag == dw::tag::subroutine_type) return true;

    auto record = std::make_unique<CVVariableImpl>();
    // A parameter with an abstract origin takes its name and initial contents from there. It is
    // registered as a variable but not appended to a function.
    if (abstractOrigin != 0) {
        const CVVariable& abstract = referencedVariable(
            s, abstractOrigin, id, "[Offset: 0x%x] Can't find the abstract parameter(ID=0x%x) for the parameter '%s'.",
            name);
        record->Assign(abstract);
        // The inherited constant must be taken before the clear that would remove it, and only
        // when this entry has neither a location nor a value.
        if (location.empty() && !value) value = keptValue(*record);
        record->GetLocation()->clear();
        fillLocation(s, location, value, *record, id);
        const std::string abstractName(abstract.GetName() ? abstract.GetName() : "");
        addVariable(std::move(record), abstractName.c_str(), id, std::nullopt, "\tadd abstracted variable: ");
        return true;
    }
    // Without an abstract origin a parameter is accepted only directly under a function. Elsewhere
    // false is returned and nothing is registered, though the attribute values are already
    // consumed.
    if (parent.tag != dw::tag::subprogram) return false;
    // The enclosing function must already be registered under its entry offset, because the
    // parameter is attached to it below.
    CVFunction* function = LoadDebugInfo::id2func(parent.offset);
    if (function == nullptr)
        throwNotFound(dwarf2Text("[Offset: 0x%x] Can't find the function(ID=0x%x) which have the parameter '%s'.", id,
                                 parent.offset, cName(name)));
    record->SetType(type);
    fillLocation(s, location, value, *record, id);
    record->SetArtificial(artificial);
    // The plain pointer is kept because addVariable takes the record away. Appending comes after
    // registration, so a refused parameter is freed without the function holding a pointer to it.
    CVVariable* parameter = record.get();
    addVariable(std::move(record), cName(name), id, std::nullopt, "\tadd variable: ");
    function->AppendParameter(parameter);
    Dwarf2_Trace("\tadd formal parameter :");
    return true;
}

// Registers either a copy of an abstract entry's record or a new type and, unless the parent is a
// function type, a nameless parameter of that type.
bool Dwarf2_UnspecifiedParameters(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t id) {
    std::uint32_t abstractOrigin = 0;
    std::int32_t artificial = 0;
    for (const Dwarf2AttrSpec& spec : specs) {
        switch (spec.attribute) {
        case at::sibling: entry::reference(s, spec.form); break;
        case at::abstract_origin: abstractOrigin = entry::reference(s, spec.form); break;
        case at::artificial: artificial = entry::flag(s, spec.form); break;
        case at::decl_column: case at::decl_file: case at::decl_line: entry::constant(s, spec.form); break;
        default: entry::skip(s, spec.form); break;
        }
    }
    const Dwarf2ScopeItem parent = dwarf2Parent(s);
    if (abstractOrigin != 0) {
        const CVVariable& abstract = referencedVariable(
            s, abstractOrigin, id, "[Offset: 0x%x] Can't find the abstract parameter(ID=0x%x) for the unspecified parameter.",
            {});
        auto record = std::make_unique<CVVariableImpl>(abstract);
        // The copy gives up the abstract record's place: the location is emptied and not filled
        // again, as this function keeps no location from the entry.
        record->GetLocation()->clear();
        record->SetArtificial(artificial);
        const std::string abstractName(abstract.GetName() ? abstract.GetName() : "");
        // The scope around the innermost one: with three scopes open that is index 1. With fewer
        // than two the tag is 0, and the test keeps the index from wrapping below zero.
        const std::uint32_t grandparent = s.scopes.size() >= 2 ? s.scopes[s.scopes.size() - 2].tag : 0;
        if (isClassTag(grandparent))
            addVariable(std::move(record), abstractName.c_str(), id, kScopeNone, "\tadd no scope abstracted variable: ");
        else
            addVariable(std::move(record), abstractName.c_str(), id, std::nullopt, "\tadd abstracted variable: ");
        return true;
    }

    // The type is registered under this entry's own id, which the parameter below names as its
    // type.
    auto unspecified = std::make_unique<CVBaseType>(TypeKind::kUnspecifiedParameters, 0, false);
    if (!LoadDebugInfo::AddType("", unspecified.get(), id, kScopeNone))
        throwRefused(dwarf2Text("Type 'unknown parameter' in the offset[0x%x].", id));
    unspecified.release();
    Dwarf2_Trace("\tadd noscope type: pointer to void");
    // A function type stops here: the type stays registered, but no parameter is made.
    if (parent.tag == dw::tag::subroutine_type) return true;

    CVFunction* function = LoadDebugInfo::id2func(parent.offset);
    if (function == nullptr)
        throwNotFound(dwarf2Text(
            "[Offset: 0x%x] Can't find the function(ID=0x%x) which have the unspecified parameter.", id, parent.offset));
    auto record = std::make_unique<CVVariableImpl>();
    record->SetType(id);
    record->SetArtificial(artificial);
    CVVariable* parameter = record.get();
    if (!LoadDebugInfo::AddVariable("", parameter, id, kScopeNone))
        throwRefused(dwarf2Text("Variable 'unspecified parameter' in the offset[0x%x].", id));
    record.release();
    function->AppendParameter(parameter);
    Dwarf2_Trace("\tadd unspecified parameter :");
    return true;
}

}  // namespace qel::core::loaders
