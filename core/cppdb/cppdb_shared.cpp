/*
 * Builds name questions out of simpler look-ups that the deriving database answers, such as
 * Name2Vari with a scope kind and classOfScope. A scoped variable is first tried as one qualified
 * name, which passes through the scope kinds, and only then as a member of the class. Missing
 * names give null, false or 0 without a look-up.
 */
#include "core/cppdb/cppdb_shared.h"

#include "core/cppdb/scope_text.h"
#include "core/debuginfo/type_kind.h"

using qel::core::cppdb::isGlobalScopeName;
using qel::core::cppdb::qualified;

const CVVariable* CCppDBShared::Name2Vari(const char* name) {
    if (!name) return nullptr;
    for (eScope scope : {kScopeLocal, kScopeFile, kScopeGlobal})
        if (const CVVariable* v = Name2Vari(name, scope)) return v;
    return nullptr;
}

const CVVariable* CCppDBShared::Name2Vari(const char* name, const char* scopeName) {
    if (!name) return nullptr;
    if (isGlobalScopeName(scopeName)) return Name2Vari(name, kScopeGlobal);
    if (const CVVariable* v = Name2Vari(qualified(scopeName, name).c_str())) return v;
    CVType* cls = classOfScope(scopeName);
    if (!cls) return nullptr;
    const CVVariable* member = cls->FindMember(name);
    // FindMember may return an ordinary data member, which has no address without an object. Only
    // external members are therefore given out as variables.
    return member && member->IsExternal() ? member : nullptr;
}

bool CCppDBShared::IsTypedef(const char* name) {
    const CVType* t = name ? Name2Type(name) : nullptr;
    return t && t->GetKind() == TypeKind::kTypedef;
}

bool CCppDBShared::IsTypedefFromNamespace(const char* name, const char* scopeName) {
    const CVType* t = name ? Name2Type(name, scopeName ? scopeName : "") : nullptr;
    return t && t->GetKind() == TypeKind::kTypedef;
}

const CVVariable* CCppDBShared::Type2MemVari(const CVType* classType, const char* name) {
    if (!classType || !name) return nullptr;
    return classType->FindMember(name);
}

std::uint32_t CCppDBShared::FindBaseTypeID(const CVType* classType, const char* baseName) {
    const CVInheritInfo* base = FindInheritInfo(classType, baseName);
    return base ? base->GetBaseType() : 0;
}
