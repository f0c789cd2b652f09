// Functions: one record per subprogram entry (declaration, definition,
// member function, abstract or concrete instance), registered by how it was
// declared, and the named local scope its children are read in.
#include <algorithm>
#include <memory>
#include <optional>

#include "core/debuginfo/cv_function.h"
#include "core/loaders/dwarf2/dwarf2_codes.h"
#include "core/loaders/dwarf2/dwarf2_entry_values.h"
#include "core/loaders/dwarf2/dwarf2_handlers.h"
#include "core/loaders/dwarf2/dwarf2_location.h"
#include "core/loaders/dwarf2/dwarf2_ranges.h"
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
    std::optional<std::uint32_t> rangesOffset;
    std::optional<std::uint32_t> entryPc;
};

Subprogram readSubprogram(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs) {
    Subprogram p;
    for (const Dwarf2AttrSpec& spec : specs) {
        switch (spec.attribute) {
        case at::name: p.name = entry::name(s, spec.form); break;
        case at::low_pc: p.low = entry::address(s, spec.form); break;
        case at::high_pc: p.high = entry::address(s, spec.form); break;
        case at::ranges: p.rangesOffset = entry::unsignedConstant(s, spec.form); break;
        case at::entry_pc: p.entryPc = entry::address(s, spec.form); break;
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

// A function gcc splits (a hot and a cold part) is given by its pieces. The
// record keeps the piece it is entered by, as a debugger breaks on: the one
// holding DW_AT_entry_pc, else the list's first. Every other piece becomes
// a record of its own, of the same name, under an id inside the entry's own
// bytes (the entry's offset and the piece's place in the list), which no
// other entry can have; pieces past the entry's length are left out.
std::vector<Dwarf2Range> takePieces(const Dwarf2State& s, Subprogram& p, std::uint32_t id) {
    if (!p.rangesOffset) return {};
    std::vector<Dwarf2Range> pieces = Dwarf2_UnitRanges(s, *p.rangesOffset);
    if (pieces.empty()) return {};
    auto entered = pieces.begin();
    if (p.entryPc) {
        const auto holds = [&](const Dwarf2Range& r) { return r.low <= *p.entryPc && *p.entryPc < r.end; };
        if (const auto it = std::find_if(pieces.begin(), pieces.end(), holds); it != pieces.end()) entered = it;
    }
    p.low = entered->low;
    p.high = entered->end;
    pieces.erase(entered);
    const std::uint32_t entryLength = s.info.offset() - id;
    if (pieces.size() >= entryLength) pieces.resize(entryLength - 1);
    return pieces;
}

// `byIdOnly`: an inlined function's abstract instance, or a function only
// declared here, which has no code to be found by its name: its definition
// (in this unit or another) is.
const CVFunction* registerFunction(std::unique_ptr<CVFunction> record, const char* name, std::uint32_t id,
                                  bool external, bool byIdOnly) {
    bool ok;
    if (byIdOnly) ok = LoadDebugInfo::AddFunction(name, record.get(), id, kScopeNone);
    else if (external) ok = LoadDebugInfo::AddFunction(name, record.get(), id, kScopeGlobal);
    else ok = LoadDebugInfo::AddFunction(name, record.get(), id);
    if (!ok) throwRefused(dwarf2Text("Function '%s' in the offset[0x%x].", name, id));
    Dwarf2_Trace("\tadd function: ");
    return record.release();
}

// The local scope of a function or of one of its pieces, with its frame
// base.
CVLocalScope* openFunctionScope(Dwarf2State& s, const Subprogram& p, const std::string& name, std::uint32_t low,
                                std::uint32_t last, std::uint32_t id) {
    CVLocalScope* scope = LoadDebugInfo::AddSubLocalScope(name.c_str(), low, last);
    if (scope == nullptr) throwRefused(dwarf2Text("Local scope '%s' in the offset[0x%x].", name.c_str(), id));
    Dwarf2_Trace("[local scope start]");
    if (p.frameBase.isList) Dwarf2_ReadLocationSpans(s, p.frameBase.listOffset, *scope->GetFrameBase());
    else if (!p.frameBase.empty() && !Dwarf2_ReadLocation(p.frameBase.block, s.info.order(), *scope->GetFrameBase()))
        throwBadEntry(dwarf2Text("Failed to get the DW_AT code in the offset [0x%x].", id));
    return scope;
}

// The pieces besides the one entered by: each a record like the whole's with
// the piece's range, registered as the whole was, and a scope of the piece
// with the function's frame base, closed at once, so that an address in
// the piece finds the function. The function's own entries (parameters,
// variables) are read into the scope of the piece entered by.
void addPieces(Dwarf2State& s, const Subprogram& p, const std::vector<Dwarf2Range>& pieces,
               const CVFunction& whole, const std::string& name, std::uint32_t id, bool external, bool byIdOnly) {
    std::uint32_t pieceId = id;
    for (const Dwarf2Range& piece : pieces) {
        auto record = std::make_unique<CVFunctionImpl>();
        record->Assign(whole);
        record->SetLowAddr(piece.low);
        record->SetHighAddr(piece.end - 1);
        registerFunction(std::move(record), name.c_str(), ++pieceId, external, byIdOnly);
        openFunctionScope(s, p, name, piece.low, piece.end - 1, id);
        LoadDebugInfo::EndScope();
    }
}

}  // namespace

bool Dwarf2_Subprogram(Dwarf2State& s, const std::vector<Dwarf2AttrSpec>& specs, std::uint32_t id) {
    Subprogram p = readSubprogram(s, specs);
    const std::vector<Dwarf2Range> pieces = takePieces(s, p, id);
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
        const CVFunction* whole =
            registerFunction(std::move(record), name, id, earlier->IsExternal(), isInlined(p.inlineCode));
        addPieces(s, p, pieces, *whole, scopeName, id, earlier->IsExternal(), isInlined(p.inlineCode));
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
        const bool byIdOnly = isInlined(p.inlineCode) || (p.declaration && p.low == 1 && p.high == 1);
        const CVFunction* whole = registerFunction(std::move(record), cName(p.name), id, p.external == 1, byIdOnly);
        addPieces(s, p, pieces, *whole, scopeName, id, p.external == 1, byIdOnly);
    }

    openFunctionScope(s, p, scopeName, p.low, last, id);
    return true;
}

}  // namespace qel::core::loaders
