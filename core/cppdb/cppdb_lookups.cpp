// Look-ups by name, by scope kind and by scope name, and the iterations over
// variables, functions and types.
#include <cstring>
#include <string>

#include "core/cppdb/cppdb_in_memory.h"
#include "core/debuginfo/function_code.h"
#include "core/cppdb/scope_chain.h"
#include "core/cppdb/scope_text.h"
#include "core/debuginfo/type_kind.h"

using qel::core::cppdb::classNameOf;
using qel::core::cppdb::findInChain;
using qel::core::cppdb::isGlobalScopeName;
using qel::core::cppdb::qualified;

namespace {

// Equal up to the first "(" in either text (or the end).
bool sameUpToParens(const char* a, const char* b) {
    // The walk ends at the first difference, parenthesis or end, and the texts are equal only if
    // both stand at a stop. "run(int)" and "run" match: one stops at "(", the other at its end.
    // "runs" and "run(int)" do not, since the first still stands at "s".
    while (*a && *a != '(' && *b && *b != '(' && *a == *b) {
        ++a;
        ++b;
    }
    const bool aStops = !*a || *a == '(';
    const bool bStops = !*b || *b == '(';
    return aStops && bStops;
}


}  // namespace

// ---- gathering ----

bool CCppDBInMemory::gatherVariables(CVScopeNameTable* table) {
    // A null table counts as an empty one, so callers can pass currentFileScope_ while no unit is
    // current.
    if (!table) return true;
    // Id 0 ends the walk. The table itself keeps the position between the two calls, so nothing in
    // the loop may start another variable walk on it.
    for (std::uint32_t id = table->FirstVariableId(); id; id = table->NextVariableId()) {
        const CVVariable* v = variablesById_.find(id);
        if (!v) {
            // An id without a record empties the whole shared list, including what earlier tables
            // of the same request added, and ends this table.
            variableResults_.clear();
            return false;
        }
        variableResults_.append(v);
    }
    return true;
}

bool CCppDBInMemory::gatherTypes(CVScopeNameTable* table) {
    if (!table) return true;
    for (std::uint32_t id = table->FirstTypeId(); id; id = table->NextTypeId()) {
        // The id may belong to a repeated type; the map then answers with the record of its first
        // definition.
        const CVType* t = typesById_.find(id);
        if (!t) {
            typeResults_.clear();
            return false;
        }
        typeResults_.append(t);
    }
    return true;
}

// All functions of the table, or those of one name when name is set.
bool CCppDBInMemory::gatherFunctions(CVScopeNameTable* table, const char* name) {
    if (!table) return true;
    // The two pairs of calls must not be mixed: FindNextFunctionId takes no name and goes on from
    // the last FindFirstFunctionId, which is how all overloads of one name are reached.
    std::uint32_t id = name ? table->FindFirstFunctionId(name) : table->FirstFunctionId();
    while (id) {
        const CVFunction* f = functionsById_.find(id);
        if (!f) {
            functionResults_.clear();
            return false;
        }
        functionResults_.append(f);
        id = name ? table->FindNextFunctionId() : table->NextFunctionId();
    }
    return true;
}

void CCppDBInMemory::gatherVariablesFromChain() {
    // Every scope of the chain is gathered: the visit never stops the walk.
    findInChain(currentLocalScope_, [&](CVLocalScope* s) {
        gatherVariables(s);
        return false;
    });
}

void CCppDBInMemory::gatherFunctionsFromChain(const char* name) {
    // A null name gathers every function of each scope visited; returning false keeps the walk
    // going, so overloads in several nested scopes all end up in the list.
    findInChain(currentLocalScope_, [&](CVLocalScope* s) {
        gatherFunctions(s, name);
        return false;
    });
}

const CVVariable* CCppDBInMemory::variableIn(CVScopeNameTable* table, const char* name) const {
    if (!table) return nullptr;
    // Only one id is taken and variableResults_ stays untouched, so a look-up by name does not
    // disturb a running FirstVari/NextVari iteration.
    const std::uint32_t id = table->FindVariableId(name);
    return id ? variablesById_.find(id) : nullptr;
}

const CVType* CCppDBInMemory::typeIn(CVScopeNameTable* table, const char* name) const {
    if (!table) return nullptr;
    const std::uint32_t id = table->FindTypeId(name);
    return id ? typesById_.find(id) : nullptr;
}

// ---- variables ----

const CVVariable* CCppDBInMemory::Name2Vari(const char* name, eScope scope) {
    if (!name || variablesById_.empty()) return nullptr;
    switch (scope) {
        case kScopeGlobal: return variableIn(&global_, name);
        case kScopeFile: return variableIn(currentFileScope_, name);
        default: {
            // The chain is asked only which scope knows the name; the record is then fetched from
            // that scope. If none does, holder is null and variableIn turns that into a null
            // result.
            CVLocalScope* holder = findInChain(
                currentLocalScope_, [&](CVLocalScope* s) { return s->FindVariableId(name) != 0; });
            return variableIn(holder, name);
        }
    }
}

const CVVariable* CCppDBInMemory::FirstVari(eScope scope) {
    if (variablesById_.empty()) return nullptr;
    variableResults_.clear();
    switch (scope) {
        case kScopeGlobal: gatherVariables(&global_); break;
        case kScopeFile: gatherVariables(currentFileScope_); break;
        default: gatherVariablesFromChain(); break;
    }
    return variableResults_.first();
}

const CVVariable* CCppDBInMemory::FirstVari() {
    variableResults_.clear();
    // Local scopes come first, then the unit, then the program, so a caller that stops at the
    // first fitting variable gets the innermost one.
    gatherVariablesFromChain();
    gatherVariables(currentFileScope_);
    gatherVariables(&global_);
    return variableResults_.first();
}

const CVVariable* CCppDBInMemory::FirstVari(const char* scopeName) {
    if (isGlobalScopeName(scopeName)) return FirstVari(kScopeGlobal);
    CVType* cls = classOfScope(scopeName);
    // An unknown class returns before the clear, so the list of an earlier request stays in place.
    if (!cls) return nullptr;
    variableResults_.clear();
    if (const CVVariableList* members = cls->GetMembers())
        for (const CVVariable* m : *members)
            if (m && m->IsExternal()) variableResults_.append(m);
    return variableResults_.first();
}

const CVVariable* CCppDBInMemory::NextVari() { return variableResults_.next(); }

// ---- functions ----

const CVFunction* CCppDBInMemory::Name2Func(const char* name) {
    // The clear comes before the null test, so a null name also leaves an empty list. Any call
    // here replaces the list of a running FirstFunc iteration; afterwards NextFunc steps through
    // the further functions of this name.
    functionResults_.clear();
    if (!name) return nullptr;
    gatherFunctionsFromChain(name);
    gatherFunctions(currentFileScope_, name);
    gatherFunctions(&global_, name);
    return functionResults_.first();
}

const CVFunction* CCppDBInMemory::Name2Func(const char* name, std::uint32_t unitId) {
    if (!name) return nullptr;
    auto it = unitScopes_.find(unitId);
    if (it == unitScopes_.end()) return nullptr;
    // Answers with the first function of that name in the given unit, whichever unit is current,
    // and leaves functionResults_ alone.
    const std::uint32_t id = it->second->FindFirstFunctionId(name);
    return id ? functionsById_.find(id) : nullptr;
}

const CVFunction* CCppDBInMemory::Name2Func(const char* name, eScope scope) {
    if (!name || functionsById_.empty()) return nullptr;
    functionResults_.clear();
    switch (scope) {
        case kScopeGlobal: gatherFunctions(&global_, name); break;
        case kScopeFile: gatherFunctions(currentFileScope_, name); break;
        case kScopeLocal: gatherFunctionsFromChain(name); break;
        default:
            // Any other scope kind is answered from the program's functions, and only while a unit
            // is current.
            if (currentFileScope_) gatherFunctions(&global_, name);
            break;
    }
    return functionResults_.first();
}

const CVFunction* CCppDBInMemory::Name2Func(const char* name, const char* scopeName) {
    if (!name) return nullptr;
    if (isGlobalScopeName(scopeName)) return Name2Func(name, kScopeGlobal);
    // The joined name is tried first, through the scopes' name tables. When it fails,
    // functionResults_ is left empty, and the member found through the class below is returned
    // without being added to it.
    if (const CVFunction* f = Name2Func(qualified(scopeName, name).c_str())) return f;
    CVType* cls = classOfScope(scopeName);
    if (!cls) return nullptr;
    const std::uint32_t id = cls->FindMemberFunction(name);
    return id ? functionsById_.find(id) : nullptr;
}

const CVFunction* CCppDBInMemory::Name2Func(const char* name, const CParameterList* parameters,
                                            const char* scopeName) {
    if (!name) return nullptr;
    if (isGlobalScopeName(scopeName)) return Name2Func(name, kScopeGlobal);
    if (const CVFunction* f = Name2Func(qualified(scopeName, name).c_str())) return f;
    CVType* cls = classOfScope(scopeName);
    if (!cls) return nullptr;
    // The parameters decide only here, among the class's own members of that name; an id without a
    // record is passed over and the first match wins.
    for (std::uint32_t id = cls->FindFirstMemberFunction(name); id;
         id = cls->FindNextMemberFunction()) {
        const CVFunction* f = functionsById_.find(id);
        if (f && parametersMatch(*f, parameters)) return f;
    }
    return nullptr;
}

const CVFunction* CCppDBInMemory::Name2FuncNoParens(const char* name) {
    functionResults_.clear();
    if (!name) return nullptr;
    // Goes through every function record instead of the name tables, so its cost grows with the
    // program. Functions without code are left out. For "max" both "max(int)" and "max(double)"
    // are collected, but not "maximum".
    for (const CVFunction* f : functionsById_.records())
        if (qel::core::debuginfo::hasCode(*f) && sameUpToParens(f->GetName() ? f->GetName() : "", name))
            functionResults_.append(f);
    return functionResults_.first();
}

const CVFunction* CCppDBInMemory::FirstFunc() {
    functionResults_.clear();
    gatherFunctionsFromChain(nullptr);
    gatherFunctions(currentFileScope_, nullptr);
    gatherFunctions(&global_, nullptr);
    return functionResults_.first();
}

const CVFunction* CCppDBInMemory::FirstFunc(eScope scope) {
    if (functionsById_.empty()) return nullptr;
    functionResults_.clear();
    switch (scope) {
        case kScopeGlobal: gatherFunctions(&global_, nullptr); break;
        case kScopeLocal: gatherFunctionsFromChain(nullptr); break;
        // Other kinds fall back to the current unit here, whereas Name2Func with a scope kind
        // falls back to the program.
        default: gatherFunctions(currentFileScope_, nullptr); break;
    }
    return functionResults_.first();
}

const CVFunction* CCppDBInMemory::FirstFunc(const char* scopeName) {
    if (isGlobalScopeName(scopeName)) return FirstFunc(kScopeGlobal);
    CVType* cls = classOfScope(scopeName);
    if (!cls) return nullptr;
    functionResults_.clear();
    if (const CVNameIdMap* map = cls->GetMemberFunctions())
        for (const auto& [memberName, id] : *map)
            if (const CVFunction* f = functionsById_.find(id)) functionResults_.append(f);
    return functionResults_.first();
}

const CVFunction* CCppDBInMemory::NextFunc() { return functionResults_.next(); }

// ---- types ----

CVType* CCppDBInMemory::typeNamed(const char* name) {
    if (!name || typesById_.empty()) return nullptr;
    // The current unit is asked before the program, so its type wins when both know the name.
    // Local scopes are not searched. The casts give both pointers the one type the list needs.
    for (CVScopeNameTable* table : {static_cast<CVScopeNameTable*>(currentFileScope_),
                                    static_cast<CVScopeNameTable*>(&global_)}) {
        if (!table) continue;
        const std::uint32_t id = table->FindTypeId(name);
        // A name whose id has no record does not end the search; the next table is still tried.
        if (CVType* t = id ? typesById_.find(id) : nullptr) return t;
    }
    return nullptr;
}

CVType* CCppDBInMemory::classOfScope(const char* scopeName) {
    // The temporary string lives until typeNamed returns, which is long enough for the look-up.
    return typeNamed(classNameOf(scopeName).c_str());
}

const CVType* CCppDBInMemory::Name2Type(const char* name, eScope scope) {
    if (!name || typesById_.empty()) return nullptr;
    switch (scope) {
        case kScopeGlobal: return typeIn(&global_, name);
        // Types are not looked up in local scopes, so this kind has no answer.
        case kScopeLocal: return nullptr;
        default: return typeIn(currentFileScope_, name);
    }
}

const CVType* CCppDBInMemory::Name2Type(const char* name) { return typeNamed(name); }

const CVType* CCppDBInMemory::Name2Type(const char* name, const char* scopeName) {
    if (!name) return nullptr;
    if (isGlobalScopeName(scopeName)) return Name2Type(name, kScopeGlobal);
    // As with functions, the joined name goes first and the class's own table of member types is
    // the fallback.
    if (const CVType* t = Name2Type(qualified(scopeName, name).c_str())) return t;
    CVType* cls = classOfScope(scopeName);
    if (!cls) return nullptr;
    const std::uint32_t id = cls->FindMemberType(name);
    return id ? typesById_.find(id) : nullptr;
}

const CVType* CCppDBInMemory::FirstType(eScope scope) {
    if (typesById_.empty()) return nullptr;
    typeResults_.clear();
    switch (scope) {
        case kScopeGlobal: gatherTypes(&global_); break;
        // Nothing is gathered, but the list was already cleared, so the earlier iteration is over.
        case kScopeLocal: break;
        default: gatherTypes(currentFileScope_); break;
    }
    return typeResults_.first();
}

const CVType* CCppDBInMemory::FirstType() {
    typeResults_.clear();
    gatherTypes(currentFileScope_);
    gatherTypes(&global_);
    return typeResults_.first();
}

const CVType* CCppDBInMemory::FirstType(const char* scopeName) {
    if (isGlobalScopeName(scopeName)) return FirstType(kScopeGlobal);
    CVType* cls = classOfScope(scopeName);
    if (!cls) return nullptr;
    typeResults_.clear();
    if (const CVNameIdMap* map = cls->GetMemberTypes())
        for (const auto& [memberName, id] : *map) {
            const CVType* t = typesById_.find(id);
            // Member types with a null or empty name are skipped, so a caller can rely on each
            // listed type having one.
            if (t && t->GetName() && *t->GetName()) typeResults_.append(t);
        }
    return typeResults_.first();
}

// Goes on with the list the last FirstType filled. The Name2Type look-ups do not touch that list
// and may be called between two steps.
const CVType* CCppDBInMemory::NextType() { return typeResults_.next(); }

