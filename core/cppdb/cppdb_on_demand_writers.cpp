// The writers of the on-demand database: a unit is built in memory, its
// records owned by its file scope, and saved when it ends. Records that must
// stay reachable without a unit file (global variables and types) become
// resident copies in the global scope. A refused record is linked nowhere
// and stays with the caller.
#include "core/cppdb/cppdb_on_demand.h"

#include "core/debuginfo/ctype.h"
#include "core/debuginfo/entity_pools.h"

// Starts a unit and ends the previous one if the caller has not done so. The duplicate test comes
// first, so a refused id leaves the unit being built untouched. The name is stored with indexName
// because unitNames_ and global_ need it after the unit is gone.
CVFileScope* CCppDBOnDemand::AddFileScope(const char* name, std::uint32_t low, std::uint32_t high,
                                          std::uint32_t unitId) {
    // A unit id entered twice would need the first unit's file replaced.
    if (unitScopes_.count(unitId)) return nullptr;
    // The save has to come before the drop, which gives up the unit the save works on.
    SaveUnit();
    dropBuildingUnit();
    const char* stored = indexName(name);
    global_.SetUnitId(stored, unitId);
    building_ = new CVOnDemandFileScope(stored, low, high, unitId);
    buildingId_ = unitId;
    unitScopes_[unitId] = building_;
    unitNames_.emplace(unitId, stored);
    // Indexing creates an empty list for the unit. From then on AddSrcName accepts this unit id,
    // and the overload without an id appends here.
    sourceList_ = &unitSourceNames_[unitId];
    return building_;
}

// Opens another top-level scope of the unit while the scopes already open stay on the stack. With
// A open, adding B puts both in the unit's list; EndScope then makes A the innermost again. The
// unit owns the scope, and openScopes_ only borrows the pointer.
CVLocalScope* CCppDBOnDemand::AddSubLocalScope(const char*, std::uint32_t low,
                                               std::uint32_t high) {
    if (!building_) return nullptr;
    auto* scope = new CVLocalScopeImpl(low, high, buildingId_);
    building_->GetLocalScopes().push_back(scope);
    openScopes_.push_back(scope);
    innermost_ = scope;
    return scope;
}

CVLocalScope* CCppDBOnDemand::AddLocalScope(const char*, std::uint32_t low, std::uint32_t high) {
    if (!building_) return nullptr;
    // Scopes still open are closed by forgetting them. They stay in the unit, so nothing is lost,
    // and the new scope becomes the only one on the stack.
    openScopes_.clear();
    return AddSubLocalScope(nullptr, low, high);
}

// Nests a block below the innermost open scope, which links it. It is not entered in the unit's
// own list, so the unit reaches it only through its parent.
CVLocalScope* CCppDBOnDemand::AddSubScope(std::uint32_t low, std::uint32_t high) {
    if (!innermost_) return nullptr;
    auto* scope = new CVLocalScopeImpl(low, high, buildingId_);
    innermost_->AddSubScope(scope);
    openScopes_.push_back(scope);
    innermost_ = scope;
    return scope;
}

void CCppDBOnDemand::EndScope() {
    // With no scope open, the call ends the unit itself. After AddFileScope, AddLocalScope and
    // AddSubScope, the first two calls close the block and the local scope, and the third saves
    // and drops the unit.
    if (openScopes_.empty()) {
        SaveUnit();
        dropBuildingUnit();
        return;
    }
    openScopes_.pop_back();
    innermost_ = openScopes_.empty() ? nullptr : openScopes_.back();
}

void CCppDBOnDemand::EndScope(std::uint32_t endAddress) {
    // The end address must be set before the pop, because afterwards innermost_ is the parent.
    // When the call ends the unit, no scope is open and the address is not used.
    if (innermost_) innermost_->SetHigh(endAddress);
    EndScope();
}

void CCppDBOnDemand::EndAllScopes() {
    // The last unit is saved before the pools and strings its records use are released.
    SaveUnit();
    // No unit follows: the chunks kept for one are given back.
    qel::core::debuginfo::releaseUnitRecordPools(false);
    entityStrings_.releaseAll();
    // The address look-ups search this index, so it is built once the last unit has been saved.
    BuildRangeIndex();
}

// ---- resident records ----

bool CCppDBOnDemand::makeResidentVariable(CVVariable* variable, std::uint32_t id, const char* name) {
    // Testing for a duplicate before copying leaves a refused variable whole and still the
    // caller's. On success the original is deleted, so the caller must not use its pointer again.
    if (global_.FindVariable(id)) return false;
    auto* copy = new CVVariableCopy(*variable, indexStrings_);
    delete variable;
    global_.AddVariable(id, copy);
    // The name argument only tells whether to register a name. It may be the string of the
    // variable just deleted, so the index takes the copy's name, which lives as long as the copy.
    if (name) global_.AddVariableName(copy->GetName(), id);
    return true;
}

bool CCppDBOnDemand::makeResidentType(CVType* type, std::uint32_t id, const char* name) {
    if (global_.FindType(id)) return false;
    auto* copy = new CVTypeCopy(*type, indexStrings_);
    // As with variables, the original goes only after the copy exists, and from here on only the
    // copy's name may be used.
    delete type;
    global_.AddType(id, copy);
    if (name) global_.AddTypeName(copy->GetName(), id);
    return true;
}

// A class kept as a resident copy outlives the unit being built, so what is
// added to it must be resident too.
bool CCppDBOnDemand::isResident(std::uint32_t typeId) {
    // The unit being built is asked first, as in id2type, so its own type hides a resident one of
    // the same id.
    return !(building_ && building_->FindType(typeId)) && global_.FindType(typeId);
}

// ---- variables ----

CVScopeNameTable* CCppDBOnDemand::writerTable(eScope scope) {
    // Picks only the table for the name; the record itself goes into the unit by id. That is why
    // the local case needs a unit as well as an open scope.
    switch (scope) {
        case kScopeFile: return building_;
        case kScopeLocal:
            if (!building_ || !innermost_) return nullptr;
            return innermost_;
        default: return nullptr;
    }
}

bool CCppDBOnDemand::AddVariable(const char* name, CVVariable* variable, std::uint32_t id,
                                 eScope scope) {
    if (!variable) return false;
    // The name is set before any test of scope or id, so a variable that is refused comes back
    // with its name changed.
    variable->SetName(entityName(name));
    switch (scope) {
        case kScopeGlobal:
            // Outside a unit the variable becomes resident at once. Inside one it waits in the
            // unit's separate map of globals, and no name is registered here.
            if (!building_) return makeResidentVariable(variable, id, variable->GetName());
            return building_->AddGlobalVariable(id, variable);
        case kScopeFile:
        case kScopeLocal: {
            CVScopeNameTable* table = writerTable(scope);
            // The record is added before its name. If the id is refused, no name is left pointing
            // at another variable's id.
            if (!table || !building_->AddVariable(id, variable)) return false;
            table->AddVariableName(variable->GetName(), id);
            return true;
        }
        case kScopeNone:
            // The null name keeps the variable out of the name index, so it can be reached by id
            // only.
            if (!building_) return makeResidentVariable(variable, id, nullptr);
            return building_->AddVariable(id, variable);
        default: return false;
    }
}

bool CCppDBOnDemand::AddVariable(const char* name, CVVariable* variable, std::uint32_t id) {
    if (!variable) return false;
    variable->SetName(entityName(name));
    if (!building_) {
        // Scopes open without a unit do not fit together, so the variable is refused rather than
        // made global.
        if (!openScopes_.empty()) return false;
        return makeResidentVariable(variable, id, variable->GetName());
    }
    // The innermost open scope takes the name, else the file scope. The cast gives both arms of
    // the conditional a common pointer type, as neither scope type converts to the other.
    CVScopeNameTable* table = innermost_ ? static_cast<CVScopeNameTable*>(innermost_) : building_;
    if (!building_->AddVariable(id, variable)) return false;
    table->AddVariableName(variable->GetName(), id);
    return true;
}

bool CCppDBOnDemand::AddMemberVariable(const char* name, CVVariable* variable, std::uint32_t id,
                                       std::uint32_t classTypeId) {
    CVType* cls = id2type(classTypeId);
    if (!cls || !variable) return false;
    if (isResident(classTypeId)) {
        // Id, parent and a lasting name are set before the copy is made from the variable. The
        // copy is linked to the class alone and is not entered in the unit being built.
        variable->SetName(indexName(name));
        variable->SetRecordId(id);
        variable->SetParentType(classTypeId);
        auto* copy = new CVMemberVariableCopy(*variable, indexStrings_);
        delete variable;
        cls->AppendMember(copy);
        return true;
    }
    // The id is tested before the class is touched. The result of AddVariable below is ignored, so
    // a duplicate found only there would already be linked as a member.
    if (building_->FindVariable(id)) return false;
    variable->SetName(entityName(name));
    variable->SetRecordId(id);
    variable->SetParentType(classTypeId);
    cls->AppendMember(variable);
    building_->AddVariable(id, variable);
    return true;
}

// ---- functions ----

bool CCppDBOnDemand::AddFunction(const char* name, CVFunction* function, std::uint32_t id,
                                 eScope scope) {
    if (!function) return false;
    function->SetName(entityName(name));
    // Functions need a unit, as they have no resident form here. The id must be new both to this
    // unit and to functions_, so an id cannot be taken by a second unit.
    if (!building_ || building_->FindFunction(id) || functions_.unitOf(id)) return false;
    CVScopeNameTable* table = nullptr;
    switch (scope) {
        // Global and file functions share the unit's file table, since the record stays in the
        // unit either way.
        case kScopeGlobal:
        case kScopeFile: table = building_; break;
        case kScopeLocal:
            table = innermost_;
            // Refused before AddFunction, so a local function without an open scope is linked
            // nowhere.
            if (!table) return false;
            break;
        case kScopeNone: break;
        default: return false;
    }
    building_->AddFunction(id, function);
    if (table) table->AddFunctionName(function->GetName(), id);
    return true;
}

bool CCppDBOnDemand::AddFunction(const char* name, CVFunction* function, std::uint32_t id) {
    if (!function) return false;
    function->SetName(entityName(name));
    // Unlike variables and types, a function outside a unit is refused instead of becoming
    // resident.
    if (!building_ || building_->FindFunction(id) || functions_.unitOf(id)) return false;
    CVScopeNameTable* table = innermost_ ? static_cast<CVScopeNameTable*>(innermost_) : building_;
    building_->AddFunction(id, function);
    table->AddFunctionName(function->GetName(), id);
    return true;
}

bool CCppDBOnDemand::AddMemberFunction(const char* name, CVFunction* function, std::uint32_t id,
                                       std::uint32_t classTypeId) {
    if (!building_ || !function) return false;
    CVType* cls = id2type(classTypeId);
    if (!cls || building_->FindFunction(id) || functions_.unitOf(id)) return false;
    const char* stored = entityName(name);
    function->SetName(stored);
    function->SetClassType(classTypeId);
    // A resident class outlasts the unit's strings, so it needs the name from indexName. The
    // function stays in the unit being built, and the class refers to it only by id.
    cls->InsertMemberFunction(isResident(classTypeId) ? indexName(name) : stored, id);
    building_->AddFunction(id, function);
    return true;
}

// ---- types ----

bool CCppDBOnDemand::AddType(const char* name, CVType* type, std::uint32_t id, eScope scope) {
    if (!type) return false;
    type->SetName(entityName(name));
    switch (scope) {
        // A global type becomes resident even while a unit is being built, whereas a global
        // variable first waits in the unit. On success the passed type has been deleted.
        case kScopeGlobal: return makeResidentType(type, id, type->GetName());
        case kScopeFile:
        case kScopeLocal: {
            CVScopeNameTable* table = writerTable(scope);
            if (!table || !building_->AddType(id, type)) return false;
            table->AddTypeName(type->GetName(), id);
            return true;
        }
        case kScopeNone:
            if (!building_) return makeResidentType(type, id, nullptr);
            return building_->AddType(id, type);
        default: return false;
    }
}

bool CCppDBOnDemand::AddType(const char* name, CVType* type, std::uint32_t id) {
    if (!type) return false;
    type->SetName(entityName(name));
    if (!building_) {
        // The same rule as for variables: a resident type is made only when neither a unit nor a
        // scope is open.
        if (!openScopes_.empty()) return false;
        return makeResidentType(type, id, type->GetName());
    }
    CVScopeNameTable* table = innermost_ ? static_cast<CVScopeNameTable*>(innermost_) : building_;
    if (!building_->AddType(id, type)) return false;
    table->AddTypeName(type->GetName(), id);
    return true;
}

bool CCppDBOnDemand::AddMemberType(const char* name, CVType* type, std::uint32_t id,
                                   std::uint32_t classTypeId) {
    if (!building_ || !type) return false;
    CVType* cls = id2type(classTypeId);
    // A class cannot be its own member type. The duplicate test comes before the class is changed,
    // because the result of AddType below is not checked.
    if (!cls || cls == type || building_->FindType(id)) return false;
    const char* stored = entityName(name);
    type->SetName(stored);
    type->SetParentType(classTypeId);
    // The class keeps only name and id, while the type record belongs to the unit even if the
    // class is resident.
    cls->InsertMemberType(isResident(classTypeId) ? indexName(name) : stored, id);
    building_->AddType(id, type);
    return true;
}

// ---- source names ----

bool CCppDBOnDemand::AddSrcName(std::uint32_t unitId, const char* sourceName) {
    auto it = unitSourceNames_.find(unitId);
    // Only units entered by AddFileScope have a list, so an unknown id is refused rather than
    // given a new one.
    if (it == unitSourceNames_.end()) return false;
    it->second.push_back(indexName(sourceName));
    return true;
}

bool CCppDBOnDemand::AddSrcName(const char* sourceName) {
    // The list is the one set last, either by AddFileScope or by a GetFirstSrcName that found its
    // unit.
    if (!sourceList_) return false;
    sourceList_->push_back(indexName(sourceName));
    return true;
}

// ---- by id, for the readers: never from a unit file ----

CVVariable* CCppDBOnDemand::id2vari(std::uint32_t id) {
    // The unit being built comes before the resident records, so its own record wins when both
    // have the id. Shared members are asked last.
    if (building_)
        if (CVVariable* v = building_->FindVariable(id)) return v;
    if (CVVariable* v = global_.FindVariable(id)) return v;
    return sharedMember(id);
}

CVFunction* CCppDBOnDemand::id2func(std::uint32_t id) {
    if (building_)
        if (CVFunction* f = building_->FindFunction(id)) return f;
    // Functions have no shared stage: an id found in neither place gives whatever the global scope
    // answers.
    return global_.FindFunction(id);
}

CVType* CCppDBOnDemand::id2type(std::uint32_t id) {
    if (building_)
        if (CVType* t = building_->FindType(id)) return t;
    if (CVType* t = global_.FindType(id)) return t;
    return sharedType(id);
}
