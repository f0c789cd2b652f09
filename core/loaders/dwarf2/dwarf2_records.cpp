/*
 * Registers type records in the debug database and finds records again by id, for handlers that
 * run while the walk keeps its scope stack. The top of that stack decides whether a named type
 * becomes a member of a class or goes into the open scope. A record stays with its unique_ptr
 * until the database accepts it, so a refusal throws and frees it. Ids gathered in the state wait
 * for the chain check, which then empties the lists.
 */
#include "core/loaders/dwarf2/dwarf2_records.h"

#include "core/loaders/dwarf2/dwarf2_codes.h"
#include "core/loaders/load_error.h"
#include "core/loaders/type_chains.h"

namespace qel::core::loaders {

// The walk pushes an entry only after its handler has returned, so inside a handler the top of the
// stack is still the parent.
Dwarf2ScopeItem dwarf2Parent(const Dwarf2State& s) { return s.scopes.empty() ? Dwarf2ScopeItem{} : s.scopes.back(); }

bool isClassTag(std::uint32_t tag) {
    return tag == dw::tag::class_type || tag == dw::tag::structure_type || tag == dw::tag::union_type;
}

void throwRefused(std::string text) { throw CLoadError(load_errors::kDatabaseRegistration, std::move(text)); }
void throwNotFound(std::string text) { throw CLoadError(load_errors::kNoDownloadInfo, std::move(text)); }
void throwBadEntry(std::string text) { throw CLoadError(load_errors::kReadFailed, std::move(text)); }

void registerNamedType(Dwarf2State& s, std::unique_ptr<CVType> record, std::string_view name, std::uint32_t id,
                       const char* memberTrace) {
    const Dwarf2ScopeItem parent = dwarf2Parent(s);
    if (isClassTag(parent.tag)) {
        if (!LoadDebugInfo::AddMemberType(cName(name), record.get(), id, parent.offset))
            throwRefused(dwarf2Text("Member Type '%s' in the offset[0x%x].", cName(name), id));
        // Ownership passes only after the database has accepted the record; releasing it earlier
        // would leak a refused one.
        record.release();
        Dwarf2_Trace(memberTrace);
    } else {
        if (!LoadDebugInfo::AddType(cName(name), record.get(), id))
            throwRefused(dwarf2Text("Type '%s' in the offset[0x%x].", cName(name), id));
        record.release();
        Dwarf2_Trace("\tadd type: ");
    }
}

void registerUnnamedType(Dwarf2State&, std::unique_ptr<CVType> record, std::uint32_t id, const char* what,
                         std::string_view name) {
    if (!LoadDebugInfo::AddType(cName(name), record.get(), id, kScopeNone))
        throwRefused(dwarf2Text("Type '%s' in the offset[0x%x].", what, id));
    record.release();
    Dwarf2_Trace("\tadd type: ");
}

void Dwarf2_CheckTypeChains(Dwarf2State& s) {
    // The lists are emptied once checked, so the check at the load's end does not repeat what a
    // unit's end has covered.
    checkTypeChains(s.chainedTypes, s.derivedClasses);
    s.chainedTypes.clear();
    s.derivedClasses.clear();
}

CVFunction* dwarf2FindFunction(std::uint32_t id) {
    if (CVFunction* f = LoadDebugInfo::id2func(id)) return f;
    return const_cast<CVFunction*>(RefDebugInfo::ID2Func(id));
}

CVVariable* dwarf2FindVariable(std::uint32_t id) {
    if (CVVariable* v = LoadDebugInfo::id2vari(id)) return v;
    return const_cast<CVVariable*>(RefDebugInfo::ID2Vari(id));
}

const CVType* dwarf2FindType(std::uint32_t id) {
    if (const CVType* t = LoadDebugInfo::id2type(id)) return t;
    return RefDebugInfo::ID2Type(id);
}

}  // namespace qel::core::loaders
