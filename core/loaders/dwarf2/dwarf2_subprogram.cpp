// Functions: one record per subprogram entry (declaration, definition,
// member function, abstract or concrete instance), registered by how it was
// declared, and the named local scope its children are read in.
#include <memory>

#include "core/debuginfo/cv_function.h"
#include "core/loaders/dwarf2/dwarf2_codes.h"
#include "core/loaders/dwarf2/dwarf2_entry_values.h"
#include "core/loaders/dwarf2/dwarf2_handlers.h"
#include "core/loaders/dwarf2/dwarf2_location.h"
#include "core/loaders/dwarf2/dwarf2_read_ahead.h"
#include "core/loaders/dwarf2/dwarf2_records.h"

namespace qel::core::loaders {

namespace {

using C = Dwarf2AttrClass;
namespace at = dw::at;

struct Subprogram {
    std::string_view name;
    std::uint32_t low = 1;
    std::uint32_t high = 1;
    std::uint32_t inlineCode = 0;
    std::uint32_t startScope = 0;
    std::uint32_t abstractOrigin = 0;
    std::uint32_t access = 0;
    std::int32_t artificial = 0;
    std::int32_t external = 0;
    bool hasExternal = false;
    entry::Location frameBase;
    std::uint32_t specification = 0;
    std::uint32_t type = kVoidTypeId;
    bool declaration = false;
};

Subprogram readSubprogram(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs) {
    Subprogram p;
    for (const Dwarf2AttrSpec& spec : specs) {
        switch (spec.attribute) {
        case at::name: p.name = entry::name(s, spec.form); break;
        case at::low_pc: p.low = entry::address(s, spec.form); break;
        case at::high_pc: p.high = entry::address(s, spec.form); break;
        case at::inline_: p.inlineCode = entry::unsignedConstant(s, spec.form); break;
        case at::start_scope: p.startScope = entry::unsignedConstant(s, spec.form); break;
        case at::abstract_origin: p.abstractOrigin = entry::reference(s, spec.form); break;
        case at::accessibility: p.access = entry::unsignedConstant(s, spec.form); break;
        case at::artificial: p.artificial = entry::flag(s, spec.form); break;
        case at::external:
            p.external = entry::flag(s, spec.form);
            p.hasExternal = true;
            break;
        case at::frame_base: p.frameBase = entry::location(s, spec.form); break;
        case at::specification: p.specification = entry::reference(s, spec.form); break;
        case at::type: p.type = entry::reference(s, spec.form); break;
        case at::sibling: entry::reference(s, spec.form); break;
        case at::visibility: case at::calling_convention: case at::virtuality:
            entry::unsignedConstant(s, spec.form);
            break;
        case at::prototyped: entry::flag(s, spec.form); break;
        case at::declaration: p.declaration = entry::flag(s, spec.form) != 0; break;
        case at::address_class: case at::decl_column: case at::decl_file: case at::decl_line:
            entry::constant(s, spec.form);
            break;
        case at::return_addr: case at::segment: case at::static_link: case at::vtable_elem_location:
            entry::drop(s, C::ConstantOrBlock, spec.form);
            break;
        case at::MIPS_linkage_name: entry::name(s, spec.form); break;
        default: entry::skip(s, spec.form); break;
        }
    }
    return p;
}

bool isInlined(std::uint32_t inlineCode) { return inlineCode == 1 || inlineCode == 3; }

// `byIdOnly`: an inlined function's abstract instance, or a function only
// declared here, which has no code to be found by its name: its definition
// (in this unit or another) is.
void registerFunction(std::unique_ptr<CVFunction> record, const char* name, std::uint32_t id, bool external,
                      bool byIdOnly) {
    bool ok;
    if (byIdOnly) ok = LoadDebugInfo::AddFunction(name, record.get(), id, kScopeNone);
    else if (external) ok = LoadDebugInfo::AddFunction(name, record.get(), id, kScopeGlobal);
    else ok = LoadDebugInfo::AddFunction(name, record.get(), id);
    if (!ok) throwRefused(dwarf2Text("Function '%s' in the offset[0x%x].", name, id));
    record.release();
    Dwarf2_Trace("\tadd function: ");
}

}  // namespace

bool Dwarf2_Subprogram(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t id) {
    const Subprogram p = readSubprogram(s, specs);
    const Dwarf2ScopeItem parent = dwarf2Parent(s);
    auto record = std::make_unique<CVFunctionImpl>();
    const std::uint32_t last = p.high - 1;
    std::string scopeName(cName(p.name));

    if (p.specification != 0 || p.abstractOrigin != 0) {
        // A definition of a declared function, or a concrete instance of an
        // abstract one, which may come later in the unit.
        const bool bySpecification = p.specification != 0;
        const std::uint32_t other = bySpecification ? p.specification : p.abstractOrigin;
        const CVFunction* earlier = Dwarf2_ReadReferenced(s, other, id) ? dwarf2FindFunction(other) : nullptr;
        if (earlier == nullptr) {
            throwNotFound(dwarf2Text(bySpecification
                                         ? "[Offset: 0x%x] Can't find the specification function(ID=0x%x) of the function '%s'."
                                         : "[Offset: 0x%x] Can't find the abstract function(ID=0x%x) of the function '%s'.",
                                     id, other, cName(p.name)));
        }
        record->Assign(*earlier);
        record->SetLowAddr(p.low);
        record->SetHighAddr(last);
        if (bySpecification) {
            record->ClearParameters();
            if (p.hasExternal) record->SetExternal(p.external);
        }
        // The earlier record's name lives in the database as long as it does.
        const char* name = earlier->GetName() ? earlier->GetName() : "";
        scopeName = name;
        registerFunction(std::move(record), name, id, earlier->IsExternal(), isInlined(p.inlineCode));
    } else if (isClassTag(parent.tag)) {
        record->SetReturnType(p.type);
        record->SetAccessibility(p.access);
        record->SetClassType(parent.offset);
        record->SetArtificial(p.artificial);
        record->SetExternal(p.external);
        record->SetLowAddr(p.low);
        record->SetHighAddr(last);
        if (!LoadDebugInfo::AddMemberFunction(cName(p.name), record.get(), id, parent.offset))
            throwRefused(dwarf2Text("Member function '%s' in the offset[0x%x].", cName(p.name), id));
        record.release();
        Dwarf2_Trace("\tadd member function: ");
    } else {
        record->SetReturnType(p.type);
        record->SetAccessibility(p.access);
        record->SetLowAddr(p.low);
        record->SetHighAddr(last);
        record->SetStartScope(p.startScope);
        record->SetArtificial(p.artificial);
        record->SetExternal(p.external);
        registerFunction(std::move(record), cName(p.name), id, p.external == 1,
                         isInlined(p.inlineCode) || (p.declaration && p.low == 1 && p.high == 1));
    }

    CVLocalScope* scope = LoadDebugInfo::AddSubLocalScope(scopeName.c_str(), p.low, last);
    if (scope == nullptr) throwRefused(dwarf2Text("Local scope '%s' in the offset[0x%x].", scopeName.c_str(), id));
    Dwarf2_Trace("[local scope start]");
    if (p.frameBase.isList) Dwarf2_ReadLocationSpans(s, p.frameBase.listOffset, *scope->GetFrameBase());
    else if (!p.frameBase.empty() && !Dwarf2_ReadLocation(p.frameBase.block, s.info.order(), *scope->GetFrameBase()))
        throwBadEntry(dwarf2Text("Failed to get the DW_AT code in the offset [0x%x].", id));
    return true;
}

}  // namespace qel::core::loaders
