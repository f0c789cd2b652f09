// Life cycle and writers of the in-memory database: scopes opened and closed
// in nesting order, records entered under their ids and names, source names,
// and the address index built when a load ends.
#include "core/cppdb/cppdb_in_memory.h"

#include <algorithm>

#include "core/debuginfo/entity_pools.h"
#include "core/debuginfo/name_map.h"

CCppDB::~CCppDB() = default;

CCppDBInMemory::CCppDBInMemory() = default;

CCppDBInMemory::~CCppDBInMemory() {
    // Ends a record load that is still open, so that the arena is no longer in use when it is
    // released further down.
    arenaInUse_.reset();
    // Scopes first (each takes its blocks with it), then the records, so that
    // nothing holding memory is dropped unrun when the pools go at once
    // below. The local scopes, variables and functions of a database filled
    // in bracketed loads hold blocks of its arena only, which goes whole.
    const bool atOnce = dropsAtOnce();
    for (auto& [id, scope] : unitScopes_) delete scope;
    for (CVType* type : typesById_.records()) delete type;
    // Replaced records are no longer in the id tables; these lists are the only place left from
    // which they can be deleted.
    for (CVType* type : replacedTypes_) delete type;
    if (!atOnce) {
        for (CVLocalScope* scope : namedScopes_) delete scope;
        for (CVVariable* variable : variablesById_.records()) delete variable;
        for (CVVariable* variable : replacedVariables_) delete variable;
        for (CVFunction* function : functionsById_.records()) delete function;
        for (CVFunction* function : replacedFunctions_) delete function;
    }
    // The tables are emptied while arena and pools still exist, because their contents may lie in
    // them. The names go last, since scopes and records point to them.
    unitScopes_.clear();
    namedScopes_.clear();
    scopeIndex_.clear();
    typesById_.clear();
    variablesById_.clear();
    functionsById_.clear();
    aliases_.clear();
    lastAliasedType_ = 0;
    openScopes_.clear();
    global_.CVScopeNameTableImpl::Clear();
    arena_.reset();
    auto& pools = qel::core::debuginfo::entityPools();
    qel::core::debuginfo::releaseLoadedRecordPools();
    pools.fileScopes.releaseAll();
    pools.localScopes.releaseAll();
    names_.releaseAll();
}

bool CCppDBInMemory::IsEmpty() { return unitScopes_.empty(); }

// A second call within an open load does nothing. The arena is made once and used again by later
// loads.
void CCppDBInMemory::beginRecordLoad() {
    if (arenaInUse_) return;
    if (!arena_) arena_ = std::make_unique<qel::core::debuginfo::BlockArena>();
    arenaInUse_.emplace(arena_.get());
}

// Only stops using the arena. Its memory stays, because the records loaded into it live there
// until the database goes.
void CCppDBInMemory::endRecordLoad() { arenaInUse_.reset(); }

// Writers call this before they allocate. One write made while another arena, or none, is current
// sets the flag for good, and the destructor then deletes record by record.
void CCppDBInMemory::noteWrite() {
    if (!arena_ || qel::core::debuginfo::BlockArena::current() != arena_.get()) writtenOutsideArena_ = true;
}

// All four conditions must hold. If one fails, some record may own memory outside the arena, and
// skipping its destructor would lose that memory.
bool CCppDBInMemory::dropsAtOnce() const {
    return arena_ && arena_->usable() && !arena_->overflowed() && !writtenOutsideArena_;
}

// Null is stored as an empty string, as std::string cannot be assigned a null pointer.
void CCppDBInMemory::SetTempDir(const char* folder) { tempDir_ = folder ? folder : ""; }
const char* CCppDBInMemory::GetTempDir() { return tempDir_.c_str(); }
void CCppDBInMemory::SetProductName(const char* name) { productName_ = name ? name : ""; }
const char* CCppDBInMemory::GetProductName() { return productName_.c_str(); }

CVVariable* CCppDBInMemory::id2vari(std::uint32_t id) { return variablesById_.find(id); }
CVFunction* CCppDBInMemory::id2func(std::uint32_t id) { return functionsById_.find(id); }
CVType* CCppDBInMemory::id2type(std::uint32_t id) { return typesById_.find(id); }
const CVFunction* CCppDBInMemory::ID2Func(std::uint32_t id) { return id2func(id); }
const CVType* CCppDBInMemory::ID2Type(std::uint32_t id) { return id2type(id); }
const CVVariable* CCppDBInMemory::ID2Vari(std::uint32_t id) { return id2vari(id); }

// The pointer returned here goes both into the name table and into the record, so names_ has to
// outlive both.
const char* CCppDBInMemory::copyName(const char* name) { return copyNameInto(name, names_); }

// ---- scopes ----

CVFileScope* CCppDBInMemory::AddFileScope(const char* name, std::uint32_t low,
                                          std::uint32_t high, std::uint32_t unitId) {
    noteWrite();
    const char* stored = copyName(name);
    // Makes the unit id known under its name in the global table.
    global_.SetUnitId(stored, unitId);
    auto* scope = new CVFileScopeImpl(stored, low, high);
    // The reference creates an empty slot for a new unit id, so a non-null slot means that the id
    // was used before.
    CVFileScope*& slot = unitScopes_[unitId];
    if (slot) {
        // A unit id entered twice: the earlier file scope is replaced. It
        // goes now, so that nothing that refers to it is left behind.
        if (listedUnit_ == slot) listedUnit_ = nullptr;
        if (currentFileScope_ == slot) currentFileScope_ = nullptr;
        unitIterating_ = false;
        delete slot;
    }
    slot = scope;
    currentFileScope_ = scope;
    currentUnitId_ = unitId;
    // Blocks left open by the unit before must not become holders of blocks in this one.
    openScopes_.clear();
    return scope;
}

// Starts a function scope at the outermost level: whatever was still open is dropped from the
// stack first. The name is not used.
CVLocalScope* CCppDBInMemory::AddLocalScope(const char*, std::uint32_t low, std::uint32_t high) {
    noteWrite();
    openScopes_.clear();
    return AddSubLocalScope(nullptr, low, high);
}

// The scope goes into namedScopes_, which owns it and feeds the address index. It is not attached
// to the scope around it, even if one is open.
CVLocalScope* CCppDBInMemory::AddSubLocalScope(const char*, std::uint32_t low,
                                               std::uint32_t high) {
    noteWrite();
    auto* scope = new CVLocalScopeImpl(low, high, currentUnitId_);
    namedScopes_.push_back(scope);
    openScopes_.push_back(scope);
    currentLocalScope_ = scope;
    return scope;
}

CVLocalScope* CCppDBInMemory::AddSubScope(std::uint32_t low, std::uint32_t high) {
    noteWrite();
    // A block outside every function scope has no holder; refusing it keeps
    // the scope from being lost.
    if (openScopes_.empty()) return nullptr;
    auto* scope = new CVLocalScopeImpl(low, high, currentUnitId_);
    // The enclosing scope owns the block. Entering it in namedScopes_ as well would have it
    // deleted twice.
    openScopes_.back()->AddSubScope(scope);
    openScopes_.push_back(scope);
    currentLocalScope_ = scope;
    return scope;
}

// Closes one level per call. With a unit, a function and a block open, the first call returns to
// the function, the second leaves no local scope and the third closes the unit.
void CCppDBInMemory::EndScope() {
    if (openScopes_.empty()) {
        currentFileScope_ = nullptr;
        currentUnitId_ = 0;
        return;
    }
    openScopes_.pop_back();
    currentLocalScope_ = openScopes_.empty() ? nullptr : openScopes_.back();
}

void CCppDBInMemory::EndScope(std::uint32_t endAddress) {
    // The end address must be set before the scope is closed, because closing makes the enclosing
    // scope current.
    if (currentLocalScope_) currentLocalScope_->SetHigh(endAddress);
    EndScope();
}

// Builds the address index that scopeIndexPosition searches. Call it once, after the last scope
// has been closed, since it appends the whole of namedScopes_.
void CCppDBInMemory::EndAllScopes() {
    scopeIndex_.insert(scopeIndex_.end(), namedScopes_.begin(), namedScopes_.end());
    const auto lower = [](const CVLocalScope* a, const CVLocalScope* b) { return a->GetLow() < b->GetLow(); };
    // Functions mostly come in address order. Where every start differs
    // there is one order only, so the sort may be left out when it stands;
    // equal starts keep the order the sort gives them.
    const auto outOfOrder = std::adjacent_find(scopeIndex_.begin(), scopeIndex_.end(),
                                           [&](const CVLocalScope* a, const CVLocalScope* b) { return !lower(a, b); });
    // Starts 0x100, 0x180, 0x200 need no sort; 0x100, 0x100 do, as equal neighbours count as out
    // of order.
    if (outOfOrder != scopeIndex_.end()) std::sort(scopeIndex_.begin(), scopeIndex_.end(), lower);
}

// ---- records ----

CVScopeNameTable* CCppDBInMemory::writerTable(eScope scope) {
    switch (scope) {
        case kScopeGlobal: return &global_;
        case kScopeFile: return currentFileScope_;
        case kScopeLocal: return currentLocalScope_;
        default: return nullptr;
    }
}

CVScopeNameTable* CCppDBInMemory::innermostTable() {
    // Tests the stack and not currentLocalScope_, because SetCurrentScope also sets that pointer
    // while nothing is being written.
    if (!openScopes_.empty()) return currentLocalScope_;
    if (currentFileScope_) return currentFileScope_;
    return &global_;
}

// A record pushed out by a second use of its id is kept until the destructor runs, since a class's
// member list may still point to it. Storing the same record again must not list it as replaced,
// or it would be deleted twice.
void CCppDBInMemory::storeVariable(CVVariable* variable, std::uint32_t id) {
    CVVariable* before = variablesById_.put(id, variable);
    if (before && before != variable) replacedVariables_.push_back(before);
}

// As for variables, the old type stays alive, so pointers handed out by ID2Type remain good.
void CCppDBInMemory::storeType(CVType* type, std::uint32_t id) {
    CVType* before = typesById_.put(id, type);
    if (before && before != type) replacedTypes_.push_back(before);
}

void CCppDBInMemory::storeFunction(CVFunction* function, std::uint32_t id) {
    CVFunction* before = functionsById_.put(id, function);
    if (before && before != function) {
        // The current function follows the replacement, so GetCurrentFunc answers with the record
        // now stored under the id.
        if (currentFunction_ == before) currentFunction_ = function;
        replacedFunctions_.push_back(before);
    }
}

// On true the database owns the record and will delete it; on false it has not been stored and
// remains the caller's. The table is sought before the name is entered, so a refusal leaves no
// name without a record.
bool CCppDBInMemory::AddVariable(const char* name, CVVariable* variable, std::uint32_t id,
                                 eScope scope) {
    noteWrite();
    if (!variable) return false;
    const char* stored = nullptr;
    if (scope != kScopeNone) {
        CVScopeNameTable* table = writerTable(scope);
        if (!table) return false;
        stored = copyName(name);
        table->AddVariableName(stored, id);
    } else {
        stored = copyName(name);
    }
    variable->SetName(stored);
    storeVariable(variable, id);
    return true;
}

bool CCppDBInMemory::AddVariable(const char* name, CVVariable* variable, std::uint32_t id) {
    noteWrite();
    if (!variable) return false;
    const char* stored = copyName(name);
    // The name goes into the open block or function, else into the unit, else into the global
    // table.
    innermostTable()->AddVariableName(stored, id);
    variable->SetName(stored);
    storeVariable(variable, id);
    return true;
}

bool CCppDBInMemory::AddFunction(const char* name, CVFunction* function, std::uint32_t id,
                                 eScope scope) {
    noteWrite();
    // An id already present fails before any name is entered: the caller
    // keeps its record instead of it being orphaned.
    if (!function || functionsById_.find(id)) return false;
    // A global function is also named in its unit; outside a unit it is
    // refused whole: a name without record would end every listing of the
    // global functions.
    if (scope == kScopeGlobal && !currentFileScope_) return false;
    const char* stored = copyName(name);
    if (scope == kScopeGlobal) {
        global_.AddFunctionName(stored, id);
        // Entered twice on purpose: chooseFunctionAt lists the functions of the unit, not those of
        // the global table.
        currentFileScope_->AddFunctionName(stored, id);
    } else if (scope != kScopeNone) {
        CVScopeNameTable* table = writerTable(scope);
        if (!table) return false;
        table->AddFunctionName(stored, id);
    }
    function->SetName(stored);
    storeFunction(function, id);
    return true;
}

bool CCppDBInMemory::AddFunction(const char* name, CVFunction* function, std::uint32_t id) {
    noteWrite();
    // Same rule as the form with a scope: an id in use is refused and not replaced.
    if (!function || functionsById_.find(id)) return false;
    const char* stored = copyName(name);
    innermostTable()->AddFunctionName(stored, id);
    function->SetName(stored);
    storeFunction(function, id);
    return true;
}

bool CCppDBInMemory::AddType(const char* name, CVType* type, std::uint32_t id, eScope scope) {
    // A type named in no scope (the evaluator's temporary types) touches no
    // scope, and types are destroyed one by one in any case.
    if (scope != kScopeNone) noteWrite();
    if (!type) return false;
    const char* stored = nullptr;
    if (scope != kScopeNone) {
        CVScopeNameTable* table = writerTable(scope);
        if (!table) return false;
        stored = copyName(name);
        table->AddTypeName(stored, id);
    } else {
        stored = copyName(name);
    }
    type->SetName(stored);
    storeType(type, id);
    return true;
}

bool CCppDBInMemory::AddType(const char* name, CVType* type, std::uint32_t id) {
    noteWrite();
    if (!type) return false;
    const char* stored = copyName(name);
    innermostTable()->AddTypeName(stored, id);
    type->SetName(stored);
    storeType(type, id);
    return true;
}

// Gives a type that is already stored a second id without a second record. The target is worked
// out from the offered ranges alone and must exist before they are added, so a call refused for
// its target leaves the aliases as they were.
bool CCppDBInMemory::AliasType(const char* name, std::uint32_t id,
                               std::span<const qel::core::cppdb::IdRange> ranges) {
    noteWrite();
    if (typesById_.find(id)) return false;
    const auto target = qel::core::cppdb::IdAliases::translate(ranges, id);
    if (!target || !typesById_.find(*target)) return false;
    if (!aliases_.addAll(ranges)) return false;
    innermostTable()->AddTypeName(copyName(name), id);
    // Remembers the highest alias id, so that NewTempType does not hand it out again.
    lastAliasedType_ = std::max(lastAliasedType_, id);
    return true;
}

// The class lists the variable by pointer while the id table owns it. The name enters no scope
// table; the variable is reached through its class or its id.
bool CCppDBInMemory::AddMemberVariable(const char* name, CVVariable* variable, std::uint32_t id,
                                       std::uint32_t classTypeId) {
    noteWrite();
    CVType* cls = typesById_.find(classTypeId);
    if (!cls || !variable) return false;
    variable->SetName(copyName(name));
    variable->SetParentType(classTypeId);
    cls->AppendMember(variable);
    storeVariable(variable, id);
    return true;
}

// The class keeps only name and id, so the record is looked up at each use. Unlike AddFunction, an
// id already present is replaced, and the earlier record moves to replacedFunctions_.
bool CCppDBInMemory::AddMemberFunction(const char* name, CVFunction* function, std::uint32_t id,
                                       std::uint32_t classTypeId) {
    noteWrite();
    CVType* cls = typesById_.find(classTypeId);
    if (!cls || !function) return false;
    const char* stored = copyName(name);
    cls->InsertMemberFunction(stored, id);
    function->SetName(stored);
    function->SetClassType(classTypeId);
    storeFunction(function, id);
    return true;
}

bool CCppDBInMemory::AddMemberType(const char* name, CVType* type, std::uint32_t id,
                                   std::uint32_t classTypeId) {
    noteWrite();
    CVType* cls = typesById_.find(classTypeId);
    // A class entered as its own member type would become its own parent, and a walk up the
    // parents would not end.
    if (!cls || !type || cls == type) return false;
    const char* stored = copyName(name);
    cls->InsertMemberType(stored, id);
    type->SetName(stored);
    type->SetParentType(classTypeId);
    storeType(type, id);
    return true;
}

// Finds the unit by id, so it also works after that unit has been closed; the form below needs a
// current one.
bool CCppDBInMemory::AddSrcName(std::uint32_t unitId, const char* sourceName) {
    noteWrite();
    auto it = unitScopes_.find(unitId);
    if (it == unitScopes_.end()) return false;
    it->second->AddSrcName(copyName(sourceName));
    return true;
}

bool CCppDBInMemory::AddSrcName(const char* sourceName) {
    noteWrite();
    if (!currentFileScope_) return false;
    currentFileScope_->AddSrcName(copyName(sourceName));
    return true;
}

// ---- temporary types ----

const CVType* CCppDBInMemory::NewTempType(const CTypeList* chain) {
    if (!chain || chain->empty()) return nullptr;
    const std::size_t count = chain->size();
    // The count never exceeds kMaxTempTypes, so the subtraction cannot wrap; writing it as a sum
    // with count could.
    if (count > kMaxTempTypes - tempTypeCount_) return nullptr;
    // Starts above both the stored types and the alias ids, so that no temporary type covers
    // either.
    const std::uint32_t base = std::max(typesById_.lastId(), lastAliasedType_);
    // Ids base+1 .. base+count+1 (the last link) must not wrap.
    if (static_cast<std::uint64_t>(base) + count + 1 > 0xFFFFFFFFull) return nullptr;
    const CVType* first = nullptr;
    for (std::size_t k = 1; k <= count; ++k) {
        auto* type = new CType((*chain)[k - 1]);
        const auto id = static_cast<std::uint32_t>(base + k);
        type->SetRefType(k == count ? 0 : id + 1);
        // Without a scope no name table changes and noteWrite is not called, so evaluating an
        // expression does not cost the quick release of the loaded records.
        AddType(type->GetName(), type, id, kScopeNone);
        if (!first) first = type;
    }
    tempTypeCount_ += count;
    return first;
}
