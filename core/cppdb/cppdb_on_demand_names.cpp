// Variables and types by name, their iterations, the typedef tests, the
// evaluator's temporary types and the direct base classes. Names give ids
// from the scopes' name tables; records come by id from the unit images or
// the global scope.
#include <algorithm>

#include "core/cppdb/cppdb_on_demand.h"
#include "core/cppdb/scope_chain.h"
#include "core/cppdb/scope_text.h"
#include "core/debuginfo/ctype.h"

using qel::core::cppdb::classNameOf;
using qel::core::cppdb::findInChain;
using qel::core::cppdb::isGlobalScopeName;
using qel::core::cppdb::qualified;

// ---- variables ----

const CVVariable* CCppDBOnDemand::Name2Vari(const char* name, eScope scope) {
    if (!name) return nullptr;
    std::uint32_t id = 0;
    switch (scope) {
        case kScopeGlobal: id = global_.FindVariableId(name); break;
        case kScopeFile: id = currentUnit() ? currentUnit()->FindVariableId(name) : 0; break;
        case kScopeLocal: {
            // The first scope on the chain that knows the name wins, so it hides the same name
            // further along. The chain search yields the scope, not the id, hence the second
            // lookup.
            CVLocalScope* holder = findInChain(
                currentLocal(), [&](CVLocalScope* s) { return s->FindVariableId(name) != 0; });
            id = holder ? holder->FindVariableId(name) : 0;
            break;
        }
        default: return nullptr;
    }
    return id ? ID2Vari(id) : nullptr;
}

// The cursor stays on the entry just returned; NextVari moves it before reading.
const CVVariable* CCppDBOnDemand::startVariables() {
    variableCursor_ = 0;
    return variableIteration_.empty() ? nullptr : ID2Vari(variableIteration_.front());
}

const CVVariable* CCppDBOnDemand::FirstVari(eScope scope) {
    variableIteration_.clear();
    switch (scope) {
        case kScopeGlobal: CollectGlobalVariables(); break;
        case kScopeFile: CollectFileVariables(); break;
        default: CollectLocalVariables(); break;
    }
    return startVariables();
}

// The list keeps the order of these calls, so local variables come first, then those of the file,
// then the globals. A name present in several scopes is listed once for each.
const CVVariable* CCppDBOnDemand::FirstVari() {
    variableIteration_.clear();
    CollectLocalVariables();
    CollectFileVariables();
    CollectGlobalVariables();
    return startVariables();
}

const CVVariable* CCppDBOnDemand::FirstVari(const char* scopeName) {
    if (isGlobalScopeName(scopeName)) return FirstVari(kScopeGlobal);
    CVType* cls = classOfScope(scopeName);
    if (!cls) return nullptr;
    variableIteration_.clear();
    if (const CVVariableList* members = cls->GetMembers())
        for (const CVVariable* m : *members)
            if (m && m->IsExternal()) variableIteration_.push_back(m->GetRecordId());
    return startVariables();
}

const CVVariable* CCppDBOnDemand::NextVari() {
    if (variableCursor_ >= variableIteration_.size()) return nullptr;
    // With two entries, the first call moves the cursor to 1 and returns the second entry; the
    // next call reaches 2, clears the list and returns null. Later calls stop at the test above,
    // because 0 is not below the empty size.
    if (++variableCursor_ >= variableIteration_.size()) {
        variableIteration_.clear();
        variableCursor_ = 0;
        return nullptr;
    }
    return ID2Vari(variableIteration_[variableCursor_]);
}

// ---- types ----

CVType* CCppDBOnDemand::classOfScope(const char* scopeName) {
    // The class part of the scope text is looked up like any type name: local, then file, then
    // global. Null means no such type is visible from the current scope.
    return const_cast<CVType*>(Name2Type(classNameOf(scopeName).c_str()));
}

const CVType* CCppDBOnDemand::Name2Type(const char* name, eScope scope) {
    if (!name) return nullptr;
    std::uint32_t id = 0;
    switch (scope) {
        case kScopeGlobal: id = global_.FindTypeId(name); break;
        // Only the current local scope itself is asked, not its chain as for variables. Any scope
        // value other than global and local means the file scope.
        case kScopeLocal: id = currentLocal() ? currentLocal()->FindTypeId(name) : 0; break;
        default: id = currentUnit() ? currentUnit()->FindTypeId(name) : 0; break;
    }
    return id ? ID2Type(id) : nullptr;
}

const CVType* CCppDBOnDemand::Name2Type(const char* name) {
    if (!name) return nullptr;
    // The first scope that yields a record wins. A name whose id has no readable record does not
    // end the search; the next scope is tried.
    for (eScope scope : {kScopeLocal, kScopeFile, kScopeGlobal})
        if (const CVType* t = Name2Type(name, scope)) return t;
    return nullptr;
}

const CVType* CCppDBOnDemand::Name2Type(const char* name, const char* scopeName) {
    if (!name) return nullptr;
    if (isGlobalScopeName(scopeName)) return Name2Type(name, kScopeGlobal);
    // A type entered under its full qualified name is preferred; only when there is none is the
    // class itself searched for a member type.
    if (const CVType* t = Name2Type(qualified(scopeName, name).c_str())) return t;
    CVType* cls = classOfScope(scopeName);
    if (!cls) return nullptr;
    const std::uint32_t id = cls->FindMemberType(name);
    return id ? ID2Type(id) : nullptr;
}

const CVType* CCppDBOnDemand::startTypes() {
    typeCursor_ = 0;
    return typeIteration_.empty() ? nullptr : ID2Type(typeIteration_.front());
}

const CVType* CCppDBOnDemand::FirstType(eScope scope) {
    typeIteration_.clear();
    switch (scope) {
        case kScopeGlobal: CollectGlobalTypes(); break;
        // Local types are not iterated: the list stays empty and the result is null.
        case kScopeLocal: break;
        default: CollectFileTypes(); break;
    }
    return startTypes();
}

// Types of the current file come before the global ones, and local types are left out.
const CVType* CCppDBOnDemand::FirstType() {
    typeIteration_.clear();
    CollectFileTypes();
    CollectGlobalTypes();
    return startTypes();
}

const CVType* CCppDBOnDemand::FirstType(const char* scopeName) {
    if (isGlobalScopeName(scopeName)) return FirstType(kScopeGlobal);
    CVType* cls = classOfScope(scopeName);
    if (!cls) return nullptr;
    typeIteration_.clear();
    if (const CVNameIdMap* map = cls->GetMemberTypes())
        for (const auto& [memberName, id] : *map) {
            const CVType* t = ID2Type(id);
            // Member types without a record or without a name are skipped, so the iteration yields
            // named types only.
            if (t && t->GetName() && *t->GetName()) typeIteration_.push_back(id);
        }
    return startTypes();
}

const CVType* CCppDBOnDemand::NextType() {
    if (typeCursor_ >= typeIteration_.size()) return nullptr;
    if (++typeCursor_ >= typeIteration_.size()) {
        typeIteration_.clear();
        typeCursor_ = 0;
        return nullptr;
    }
    return ID2Type(typeIteration_[typeCursor_]);
}

// Copies a chain of types into the global scope under new ids, each copy referring to the next.
// With a base of 100 and three links, the copies get ids 101, 102 and 103, refer to 102, 103 and
// 0, and the one with id 101 is returned. A null or empty chain gives null.
const CVType* CCppDBOnDemand::NewTempType(const CTypeList* chain) {
    if (!chain || chain->empty()) return nullptr;
    const std::size_t count = chain->size();
    // Comparing with what is left avoids a sum that could overflow, and the test keeps the count
    // within the limit, so the subtraction cannot go below zero. With 65530 types made, 6 are left
    // and a chain of 7 is refused.
    if (count > kMaxTempTypes - tempTypeCount_) return nullptr;
    // Above every type id of the units and of the global scope, so that a
    // temporary type never takes the id of a record.
    const std::uint32_t base = std::max(highestRecordId_, global_.GetLastTypeId());
    // Ids base+1 .. base+count+1 (the last link) must not wrap.
    if (static_cast<std::uint64_t>(base) + count + 1 > 0xFFFFFFFFull) return nullptr;
    const CVType* first = nullptr;
    for (std::size_t k = 1; k <= count; ++k) {
        auto* copy = new CVTypeCopy((*chain)[k - 1], indexStrings_);
        const auto id = static_cast<std::uint32_t>(base + k);
        // The reference names the id that the next round will add; 0 closes the chain at the last
        // link.
        copy->SetRefType(k == count ? 0 : id + 1);
        // Once accepted, the copy belongs to the global scope. A refused one is still owned here
        // and has to be deleted.
        if (!global_.AddType(id, copy)) {
            delete copy;
            return nullptr;
        }
        if (!first) first = copy;
    }
    // Raising the highest id makes the next call start above these types, and it also widens the
    // step budget that Name2Func derives from it for comparing parameters.
    highestRecordId_ = static_cast<std::uint32_t>(base + count);
    tempTypeCount_ += count;
    return first;
}

// ---- classes ----

const CVInheritInfo* CCppDBOnDemand::FindInheritInfo(const CVType* classType,
                                                     const char* baseName) {
    // Base classes are referred to by type id, so the search is given ID2Type to turn ids into
    // records, with the same lookup order as any other type query.
    return qel::core::cppdb::findInheritInfo(classType, baseName, [this](std::uint32_t id) { return ID2Type(id); });
}

const CVType* CCppDBOnDemand::FindBaseType(const CVType* classType, const char* baseName) {
    return qel::core::cppdb::findBaseType(classType, baseName, [this](std::uint32_t id) { return ID2Type(id); });
}

