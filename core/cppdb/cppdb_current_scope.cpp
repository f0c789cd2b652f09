// The current scope chosen for an address, its accessors and frame-base
// queries, and the address look-ups of units and functions.
#include "core/cppdb/cppdb_in_memory.h"
#include "core/cppdb/scope_chain.h"


// The first index position whose scope does not lie before the address (a
// scope lies before it when it does not hold it and starts below it). The
// indexed ranges may nest, so this exact search is what decides.
std::size_t CCppDBInMemory::scopeIndexPosition(std::uint32_t address) const {
    // Relies on the index being in order of start address, which EndAllScopes provides.
    return qel::core::cppdb::firstRangeNotBefore(scopeIndex_, address);
}

// Sets currentFunction_ to the first function holding the address: functions named in the unit are
// tried first, then member functions. Needs currentFileScope_ set. Id 0 ends a listing, and an id
// without a record ends the whole search with false.
bool CCppDBInMemory::chooseFunctionAt(std::uint32_t address) {
    for (std::uint32_t id = currentFileScope_->FirstFunctionId(); id;
         id = currentFileScope_->NextFunctionId()) {
        CVFunction* f = id2func(id);
        if (!f) return false;
        if (f->ContainsAddr(address)) {
            currentFunction_ = f;
            return true;
        }
    }
    // Member functions are named in their class, which a block of the
    // function scope holding the address defines.
    const std::size_t pos = scopeIndexPosition(address);
    // The position found may belong to a scope that starts above the address, so containment has
    // to be tested again.
    if (pos >= scopeIndex_.size() || !scopeIndex_[pos]->Contains(address)) return false;
    // Looks at the types of the direct sub-scopes only, not of blocks nested deeper.
    for (CVLocalScope* block : *scopeIndex_[pos]->GetSubScopes()) {
        for (std::uint32_t typeId = block->FirstTypeId(); typeId; typeId = block->NextTypeId()) {
            CVType* type = id2type(typeId);
            if (!type) return false;
            const CVNameIdMap* members = type->GetMemberFunctions();
            // A type without a member function map is passed over.
            if (!members) continue;
            for (const auto& [name, functionId] : *members) {
                CVFunction* f = id2func(functionId);
                if (!f) return false;
                if (f->ContainsAddr(address)) {
                    currentFunction_ = f;
                    return true;
                }
            }
        }
    }
    return false;
}

// Chooses local scope, unit and function in that order, each step using the one before. When no
// function holds the address the result is false, although the local and file scopes found remain
// set.
bool CCppDBInMemory::SetCurrentScope(std::uint32_t address) {
    if (unitScopes_.empty()) return false;
    // Tries the present scope first, which saves the index search when the next address lies in
    // the same function.
    if (currentLocalScope_) currentLocalScope_ = currentLocalScope_->FindScope(address);
    if (!currentLocalScope_) {
        currentFileScope_ = nullptr;
        currentFunction_ = nullptr;
        const std::size_t pos = scopeIndexPosition(address);
        if (pos >= scopeIndex_.size()) return false;
        // An address below the first scope also yields position 0, so it is turned away here; for
        // later positions FindScope decides.
        if (pos == 0 && !scopeIndex_[0]->Contains(address)) return false;
        currentLocalScope_ = scopeIndex_[pos]->FindScope(address);
        if (!currentLocalScope_) return false;
    }
    // The local scope knows its unit only by number, so the file scope is looked up afresh, even
    // when the search began from the present scope.
    auto unit = unitScopes_.find(currentLocalScope_->GetUnitId());
    if (unit == unitScopes_.end()) return false;
    currentFileScope_ = unit->second;
    return chooseFunctionAt(address);
}

const CVLocalScope* CCppDBInMemory::GetCurrentScope() { return currentLocalScope_; }
const CVFileScope* CCppDBInMemory::GetCurrentFileScope() { return currentFileScope_; }
const CVFunction* CCppDBInMemory::GetCurrentFunc() { return currentFunction_; }

const char* CCppDBInMemory::GetCurrentFileName() {
    return currentFileScope_ ? currentFileScope_->GetName() : nullptr;
}

// Answers for currentLocalScope_, which both SetCurrentScope and the scope writers change.
const CVLocationList* CCppDBInMemory::GetCurrentFrameBase() {
    return qel::core::cppdb::frameBaseOf(currentLocalScope_);
}

bool CCppDBInMemory::GetOffsetFromPrevFBpos(std::int32_t* offset) {
    return qel::core::cppdb::outermostFrameOffset(currentLocalScope_, offset);
}

// Asks the function scopes first and the units' own ranges second, so an address covered by a unit
// but by no function is still found. Either output pointer may be null, and nothing is written
// when the answer is false.
bool CCppDBInMemory::Addr2CompUnit(std::uint32_t address, std::uint32_t* unitId,
                                   const char** unitName) {
    if (unitScopes_.empty()) return false;
    const std::size_t pos = scopeIndexPosition(address);
    if (pos < scopeIndex_.size() && scopeIndex_[pos]->Contains(address)) {
        const std::uint32_t id = scopeIndex_[pos]->GetUnitId();
        // Unit number 0 means that the scope belongs to no unit, and the search goes on with the
        // ranges.
        auto unit = id ? unitScopes_.find(id) : unitScopes_.end();
        if (unit != unitScopes_.end()) {
            if (unitId) *unitId = id;
            if (unitName) *unitName = unit->second->GetName();
            return true;
        }
    }
    for (const auto& [id, scope] : unitScopes_) {
        if (scope->Contains(address)) {
            if (unitId) *unitId = id;
            if (unitName) *unitName = scope->GetName();
            return true;
        }
    }
    return false;
}

// Tests every function record, member functions included, and leaves the current scope untouched.
// Where ranges overlap the first record wins.
const CVFunction* CCppDBInMemory::Addr2Func(std::uint32_t address) {
    for (const CVFunction* f : functionsById_.records())
        if (f->ContainsAddr(address)) return f;
    return nullptr;
}
