// Functions by name and the function iteration: candidates {unit, function}
// are collected in ascending unit id and walked, each unit read once into
// the function cache, until a function with code is found.
#include "core/cppdb/cppdb_on_demand.h"
#include "core/cppdb/parameter_match.h"
#include "core/cppdb/scope_text.h"
#include "core/debuginfo/function_code.h"

using qel::core::cppdb::classNameOf;
using qel::core::cppdb::isGlobalScopeName;
using qel::core::cppdb::qualified;
using qel::core::debuginfo::hasCode;

namespace {
// The name up to its parameter list, as the name index keeps it.
std::string bareName(const char* name) {
    // Only the text before the first opening parenthesis or space is kept: "Draw(int)" gives
    // "Draw", and a name with neither comes back whole.
    std::string key = name;
    const auto cut = key.find_first_of("( ");
    if (cut != std::string::npos) key.resize(cut);
    return key;
}
}  // namespace

// Returns the first function with code at or after the given position and leaves the cursor on it,
// so NextFunc can go on from there. The multimap is ordered by unit id, so the candidates of one
// unit lie side by side and the function cache changes unit only when the key changes. When
// nothing is left the walking flag drops and the cursor must not be used.
const CVFunction* CCppDBOnDemand::walkCandidates(Candidates::iterator from) {
    for (auto it = from; it != functionCandidates_.end(); ++it) {
        const auto [unitId, functionId] = *it;
        const CVFunction* f = nullptr;
        // Key 0 marks a candidate whose unit was not known when it was collected, as FirstFunc
        // does for the members of a class. ID2Func then finds the unit through the function index.
        if (unitId == 0) {
            f = ID2Func(functionId);
        } else if (CVOnDemandFileScope* unit = load(functionCache_, unitId)) {
            f = unit->FindFunction(functionId);
        }
        // A candidate is passed over when its unit could not be loaded, when the unit lacks the
        // id, or when the record has no code.
        if (f && hasCode(*f)) {
            candidateCursor_ = it;
            candidatesWalking_ = true;
            return f;
        }
    }
    candidatesWalking_ = false;
    return nullptr;
}

const CVFunction* CCppDBOnDemand::startCandidates() {
    return walkCandidates(functionCandidates_.begin());
}

const CVFunction* CCppDBOnDemand::NextFunc() {
    // The flag guards the cursor: clearing the candidates leaves the cursor dangling, and it may
    // be advanced only while a walk stands on a found function.
    if (!candidatesWalking_) return nullptr;
    return walkCandidates(std::next(candidateCursor_));
}

const CVFunction* CCppDBOnDemand::Name2Func(const char* name, eScope scope) {
    functionCandidates_.clear();
    // The flag falls together with the clear, before the early returns below, so that a NextFunc
    // after a refused name or scope gives null instead of using a stale cursor.
    candidatesWalking_ = false;
    if (!name || !*name) return nullptr;
    switch (scope) {
        case kScopeGlobal: CollectGlobalFunctionsNamed(name); break;
        case kScopeFile: CollectFileFunctionsNamed(name); break;
        case kScopeLocal: CollectLocalFunctionsNamed(name); break;
        default: return nullptr;
    }
    return startCandidates();
}

// The candidates are sorted by unit, so a match in unit 3 comes before a local one in unit 7. Only
// within one unit does the order of the three calls count, since equal keys keep their insertion
// order: local, then file, then external.
const CVFunction* CCppDBOnDemand::Name2Func(const char* name) {
    functionCandidates_.clear();
    candidatesWalking_ = false;
    if (!name || !*name) return nullptr;
    CollectLocalFunctionsNamed(name);
    CollectFileFunctionsNamed(name);
    CollectGlobalFunctionsNamed(name);
    return startCandidates();
}

const CVFunction* CCppDBOnDemand::Name2Func(const char* name, std::uint32_t unitId) {
    functionCandidates_.clear();
    candidatesWalking_ = false;
    if (!name || !*name) return nullptr;
    for (const auto& entry : functions_.named(name))
        if (entry.unitId == unitId) functionCandidates_.emplace(unitId, entry.functionId);
    return startCandidates();
}

// Searches the index by the bare name, so every overload in every unit becomes a candidate,
// external or not, and NextFunc steps through them.
const CVFunction* CCppDBOnDemand::Name2FuncNoParens(const char* name) {
    functionCandidates_.clear();
    candidatesWalking_ = false;
    if (!name || !*name) return nullptr;
    const std::string key = bareName(name);
    for (const auto& entry : functions_.named(key.c_str()))
        functionCandidates_.emplace(entry.unitId, entry.functionId);
    return startCandidates();
}

const CVFunction* CCppDBOnDemand::Name2Func(const char* name, const char* scopeName) {
    if (!name || !*name) return nullptr;
    if (isGlobalScopeName(scopeName)) return Name2Func(name, kScopeGlobal);
    // The qualified name is tried first as a plain function name; on success its further matches
    // stay available to NextFunc.
    if (const CVFunction* f = Name2Func(qualified(scopeName, name).c_str())) return f;
    CVType* cls = classOfScope(scopeName);
    if (!cls) return nullptr;
    // The member found in the class is fetched by id without the test for code, so this path may
    // return a mere declaration. It starts no walk, and NextFunc then gives null.
    const std::uint32_t id = cls->FindMemberFunction(name);
    return id ? ID2Func(id) : nullptr;
}

const CVFunction* CCppDBOnDemand::Name2Func(const char* name, const CParameterList* parameters,
                                            const char* scopeName) {
    if (!name || !*name) return nullptr;
    if (isGlobalScopeName(scopeName)) return Name2Func(name, kScopeGlobal);
    if (const CVFunction* f = Name2Func(qualified(scopeName, name).c_str())) return f;
    CVType* cls = classOfScope(scopeName);
    if (!cls) return nullptr;
    // Every type followed costs one: a broken chain cannot loop the walk.
    const std::size_t budget = highestRecordId_ + 2;
    // Overloads share one name, so each member of that name is tried until its parameters match.
    // Types met in the comparison are resolved through ID2Type.
    for (std::uint32_t id = cls->FindFirstMemberFunction(name); id;
         id = cls->FindNextMemberFunction()) {
        const CVFunction* f = ID2Func(id);
        if (f && qel::core::cppdb::parametersMatch(*f, parameters, budget,
                                                   [this](std::uint32_t t) { return ID2Type(t); }))
            return f;
    }
    return nullptr;
}

const CVFunction* CCppDBOnDemand::FirstFunc(eScope scope) {
    functionCandidates_.clear();
    switch (scope) {
        case kScopeGlobal: CollectExternalFunctions(); break;
        case kScopeLocal: CollectLocalFunctions(); break;
        default: CollectFileFunctions(); break;
    }
    return startCandidates();
}

const CVFunction* CCppDBOnDemand::FirstFunc() {
    functionCandidates_.clear();
    CollectLocalFunctions();
    CollectFileFunctions();
    CollectExternalFunctions();
    return startCandidates();
}

const CVFunction* CCppDBOnDemand::FirstFunc(const char* scopeName) {
    if (isGlobalScopeName(scopeName)) return FirstFunc(kScopeGlobal);
    functionCandidates_.clear();
    // The class may not be found, and that return comes after the clear, so the flag has to be
    // down already.
    candidatesWalking_ = false;
    CVType* cls = classOfScope(scopeName);
    if (!cls) return nullptr;
    // All members go in under key 0 and equal keys keep insertion order, so the walk follows the
    // order of the class's member map.
    if (const CVNameIdMap* map = cls->GetMemberFunctions())
        for (const auto& [memberName, id] : *map) functionCandidates_.emplace(0, id);
    return startCandidates();
}
