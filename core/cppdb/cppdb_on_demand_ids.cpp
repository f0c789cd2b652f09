// Records by id, read back from unit files where needed, and the builders of
// the iterations and of the function candidates.
#include "core/cppdb/cppdb_on_demand.h"
#include "core/cppdb/scope_chain.h"

using qel::core::cppdb::findInChain;

// Gives the image of a saved unit through the cache of the asking query family. In unitScopes_ a
// null pointer means saved, so both an unknown id and a pointer that is still set are refused.
CVOnDemandFileScope* CCppDBOnDemand::load(UnitCache& cache, std::uint32_t unitId) {
    // A unit never saved (still being built, or refused) has no file.
    auto it = unitScopes_.find(unitId);
    if (it == unitScopes_.end() || it->second) return nullptr;
    return cache.Load(unitId, store_);
}

// The function index tells which unit holds the id, so at most one unit is read. If that unit
// cannot be loaded or lacks the record, the global scope is asked last.
const CVFunction* CCppDBOnDemand::ID2Func(std::uint32_t id) {
    if (const auto unitId = functions_.unitOf(id))
        if (CVOnDemandFileScope* unit = load(functionIdCache_, *unitId))
            if (const CVFunction* f = unit->FindFunction(id)) return f;
    return global_.FindFunction(id);
}

// Looks first where no file has to be read: the unit images already held by three caches, then the
// shared types, then the global scope. Only after that is a unit loaded, and only the one with the
// lowest id: with units 3, 5 and 9, just unit 3. The answer can therefore depend on which units
// are held at the moment.
const CVType* CCppDBOnDemand::ID2Type(std::uint32_t id) {
    for (const UnitCache* cache : {&scopeCache_, &functionCache_, &rangeCache_})
        if (CVOnDemandFileScope* unit = cache->unit())
            if (const CVType* t = unit->FindType(id)) return t;
    // A type kept for the repeats answers before a global copy of it: every
    // unit's id then answers with one record.
    if (const CVType* t = sharedType(id)) return t;
    if (const CVType* t = global_.FindType(id)) return t;
    // With no units there is no first entry to take the lowest id from.
    if (unitNames_.empty()) return nullptr;
    CVOnDemandFileScope* lowest = load(typeIdCache_, unitNames_.begin()->first);
    return lowest ? lowest->FindType(id) : nullptr;
}

// Works like ID2Type, but asks the range cache before the function cache and the global scope
// before the members of shared types.
const CVVariable* CCppDBOnDemand::ID2Vari(std::uint32_t id) {
    for (const UnitCache* cache : {&scopeCache_, &rangeCache_, &functionCache_})
        if (CVOnDemandFileScope* unit = cache->unit())
            if (const CVVariable* v = unit->FindVariable(id)) return v;
    if (const CVVariable* v = global_.FindVariable(id)) return v;
    if (const CVVariable* v = sharedMember(id)) return v;
    if (unitNames_.empty()) return nullptr;
    CVOnDemandFileScope* lowest = load(variableIdCache_, unitNames_.begin()->first);
    return lowest ? lowest->FindVariable(id) : nullptr;
}

// ---- current scope ----

const CVLocalScope* CCppDBOnDemand::GetCurrentScope() { return currentLocal(); }
const CVFileScope* CCppDBOnDemand::GetCurrentFileScope() { return currentUnit(); }
const CVFunction* CCppDBOnDemand::GetCurrentFunc() { return scopeCache_.function; }
const char* CCppDBOnDemand::GetCurrentFileName() {
    // The current unit is whatever the scope cache holds, which may be none.
    return currentUnit() ? currentUnit()->GetName() : nullptr;
}

// ---- variable and type iterations ----

bool CCppDBOnDemand::CollectVariables(CVScopeNameTable* table) {
    // A missing table, such as that of the file scope when no unit is current, counts as success
    // and adds nothing.
    if (!table) return true;
    for (std::uint32_t id = table->FirstVariableId(); id; id = table->NextVariableId()) {
        // One id without a record empties the whole list, including what earlier scopes had added,
        // and the false result tells the caller to stop.
        if (!ID2Vari(id)) {
            variableIteration_.clear();
            return false;
        }
        variableIteration_.push_back(id);
    }
    return true;
}

bool CCppDBOnDemand::CollectTypes(CVScopeNameTable* table) {
    if (!table) return true;
    for (std::uint32_t id = table->FirstTypeId(); id; id = table->NextTypeId()) {
        if (!ID2Type(id)) {
            typeIteration_.clear();
            return false;
        }
        typeIteration_.push_back(id);
    }
    return true;
}

void CCppDBOnDemand::CollectGlobalVariables() { CollectVariables(&global_); }
void CCppDBOnDemand::CollectFileVariables() { CollectVariables(currentUnit()); }
void CCppDBOnDemand::CollectLocalVariables() {
    // A true result ends the walk along the chain, so the negation stops it at the first scope
    // whose collection failed.
    findInChain(currentLocal(), [&](CVLocalScope* s) { return !CollectVariables(s); });
}
void CCppDBOnDemand::CollectGlobalTypes() { CollectTypes(&global_); }
void CCppDBOnDemand::CollectFileTypes() { CollectTypes(currentUnit()); }

// ---- function candidates ----

void CCppDBOnDemand::CollectExternalFunctions() {
    for (const auto& entry : functions_.all())
        if (entry.external) functionCandidates_.emplace(entry.unitId, entry.functionId);
}

void CCppDBOnDemand::CollectGlobalFunctionsNamed(const char* name) {
    if (!name) return;
    for (const auto& entry : functions_.named(name))
        if (entry.external) functionCandidates_.emplace(entry.unitId, entry.functionId);
}

// A null name takes every function of the table, any other name only its matches; id 0 ends either
// walk. The tables passed in belong to the current unit, so all ids are filed under that unit's
// id, and walkCandidates later reads the records through the function cache.
void CCppDBOnDemand::addCandidates(CVScopeNameTable* table, const char* name) {
    if (!table) return;
    const std::uint32_t unitId = scopeCache_.unitId();
    for (std::uint32_t id = name ? table->FindFirstFunctionId(name) : table->FirstFunctionId(); id;
         id = name ? table->FindNextFunctionId() : table->NextFunctionId())
        functionCandidates_.emplace(unitId, id);
}

void CCppDBOnDemand::CollectFileFunctions() { addCandidates(currentUnit(), nullptr); }

void CCppDBOnDemand::CollectFileFunctionsNamed(const char* name) {
    // The test is needed because addCandidates would take a null name as a request for all
    // functions.
    if (name) addCandidates(currentUnit(), name);
}

void CCppDBOnDemand::CollectLocalFunctions() {
    // The result is false for each scope, so the chain is followed to its end and every scope on
    // it adds its functions.
    findInChain(currentLocal(), [&](CVLocalScope* s) {
        addCandidates(s, nullptr);
        return false;
    });
}

void CCppDBOnDemand::CollectLocalFunctionsNamed(const char* name) {
    if (!name) return;
    findInChain(currentLocal(), [&](CVLocalScope* s) {
        addCandidates(s, name);
        return false;
    });
}
